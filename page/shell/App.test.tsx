import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, expect, it, vi } from "vitest";
import { App } from "./App";

afterEach(() => {
  delete (window as { __JUCE__?: unknown }).__JUCE__;
});

it("sends REACT_READY once when the shell mounts", () => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  const emitEvent = vi.fn();
  (window as { __JUCE__?: unknown }).__JUCE__ = { backend: { emitEvent } };
  const container = document.createElement("div");
  const root = createRoot(container);
  act(() => root.render(<App />));
  expect(emitEvent.mock.calls).toEqual([["REACT_READY", {}]]);
  expect(container.querySelectorAll("img")).toHaveLength(2);
  act(() => root.unmount());
});
