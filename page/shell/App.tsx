import { useEffect } from "react";
import { sendToJuce } from "./bridge/sendToJuce";
import { makerLogo, productLogo } from "./logos";

// The frame of the editor page: the top bar and the workspace below it.
export function App() {
  useEffect(() => {
    sendToJuce("REACT_READY", {});
  }, []);

  return (
    <div className="app">
      <header className="top-bar">
        <span className="top-bar-spacer" />
        <img className="maker-logo" src={makerLogo} alt="" draggable={false} />
        <img className="product-logo" src={productLogo} alt="" draggable={false} />
      </header>
      <main className="workspace" />
    </div>
  );
}
