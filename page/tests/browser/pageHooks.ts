// Built into the browser tests' page only (buildPage.ts): the page's store on
// the window, for tests that need what the page offers no control for yet.
import { useAppStore } from "../../shell/store/useAppStore";

declare global {
  interface Window {
    __ferruloStore: typeof useAppStore;
  }
}

window.__ferruloStore = useAppStore;
