// Unit-test setup, run before each test file's imports: the page finds the
// bridge object as it does in the plug-in (the double of juceDouble.ts, with
// its records cleared before every test), React knows it runs under act(),
// and the canvas library finds the layout observer jsdom lacks.
import { beforeEach } from "vitest";
import { installJuceDouble } from "./juceDouble";

installJuceDouble();
beforeEach(() => {
  installJuceDouble();
});

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

if (typeof globalThis.ResizeObserver === "undefined") {
  globalThis.ResizeObserver = class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
}
