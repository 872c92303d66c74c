// The two logos travel inside the page as data URLs; the native side keeps
// its own copies of the same files.
import productLogo from "../public/Ferrulo.png?inline";
import makerLogo from "../public/Quorvel_White.png?inline";

export { productLogo, makerLogo };
