// Renders a React element into a detached container under act(), for unit
// tests in the simulated DOM; `unmount` is registered to run after the test.
// Events: `fire(target, new MouseEvent("contextmenu", { bubbles: true }))` flushes
// React's updates as a user action would.
import { act, type ComponentType, type ReactElement } from "react";
import { ReactFlow, type NodeProps } from "@xyflow/react";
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

/**
 * Runs the callback under act() and lets the task's microtasks run, for
 * native calls whose changes reach the store's subscribers at the end of
 * the task (the node notices).
 */
export async function nativeTask(callback: () => void): Promise<void> {
  await act(async () => {
    callback();
    await Promise.resolve();
  });
}

/**
 * Canvas node components as the canvas draws them: inside the graph library,
 * one node per entry, each drawn by the component given for its type.
 *
 *   renderCanvasNodes({ knob: KnobNode }, [{ id: "knob-1", type: "knob", data: { collapsedInComment: true } }])
 */
export function renderCanvasNodes(
  types: Record<string, ComponentType<NodeProps>>,
  nodes: { id: string; type: string; data?: Record<string, unknown> }[],
): Rendered {
  const flowNodes = nodes.map((n, i) => ({ id: n.id, type: n.type, position: { x: i * 200, y: 0 }, data: n.data ?? {} }));
  return render(
    <div style={{ width: 1000, height: 600 }}>
      <ReactFlow nodes={flowNodes} edges={[]} nodeTypes={types} proOptions={{ hideAttribution: true }} />
    </div>,
  );
}

/** A mouse event of the given type with its options, bubbling and cancelable. */
export function mouse(type: string, init: MouseEventInit = {}): MouseEvent {
  return new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, ...init });
}
