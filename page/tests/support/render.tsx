// Renders a React element into a detached container under act(), for unit
// tests in the simulated DOM; `unmount` is registered to run after the test.
// Events: `fire(target, new MouseEvent("contextmenu", { bubbles: true }))` flushes
// React's updates as a user action would.
import { act, type ReactElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { onTestFinished } from "vitest";

export type Rendered = { container: HTMLElement; root: Root; unmount: () => void };

export function render(element: ReactElement): Rendered {
  const container = document.createElement("div");
  document.body.appendChild(container);
  const root = createRoot(container);
  act(() => root.render(element));
  let mounted = true;
  const unmount = () => {
    if (!mounted) return;
    mounted = false;
    act(() => root.unmount());
    container.remove();
  };
  onTestFinished(unmount);
  return { container, root, unmount };
}

/** Dispatches an event and lets React finish what it causes. */
export function fire(target: EventTarget, event: Event): void {
  act(() => {
    target.dispatchEvent(event);
  });
}

export function click(target: Element | null): void {
  if (!target) throw new Error("nothing to click");
  fire(target, new MouseEvent("click", { bubbles: true, cancelable: true }));
}

export function key(init: KeyboardEventInit, target: EventTarget = window): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  fire(target, event);
  return event;
}

/** Runs the callback under act(), for window functions and events the native side causes. */
export function native(callback: () => void): void {
  act(callback);
}
