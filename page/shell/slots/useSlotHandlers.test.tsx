import { createRef, type RefObject } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useSlotHandlers } from "./useSlotHandlers";
import type { GraphAppHandle } from "../canvas/GraphApp";
import { initialAppState, useAppStore } from "../store/useAppStore";
import { installJuceDouble } from "../../tests/support/juceDouble";
import { fire, render } from "../../tests/support/render";
import type { SlotSidebarHandlers } from "./SlotSidebar";

type View = { x: number; y: number; zoom: number };

const SLOTS = [
  { id: "slot-a", name: "A", automationBypassed: false, alwaysVisible: false },
  { id: "slot-b", name: "B", automationBypassed: false, alwaysVisible: false },
];

let given: View[];
let handlers: SlotSidebarHandlers;

function Frame({ canvas }: { canvas: RefObject<GraphAppHandle | null> }) {
  handlers = useSlotHandlers(canvas);
  return null;
}

beforeEach(() => {
  installJuceDouble();
  useAppStore.setState(initialAppState());
  vi.useFakeTimers({ toFake: ["requestAnimationFrame", "cancelAnimationFrame"] });
  given = [];
  let shown: View = { x: 0, y: 0, zoom: 1 };
  const canvas = createRef<GraphAppHandle | null>() as { current: GraphAppHandle | null };
  canvas.current = {
    getViewport: () => shown,
    setViewport: (view) => {
      shown = view;
      given.push(view);
    },
  };
  render(<Frame canvas={canvas} />);
});

afterEach(() => vi.useRealTimers());

function documentArrives(selectedSlotId: string, viewport: View) {
  fire(window, new CustomEvent("slotsLoaded", { detail: { slots: SLOTS, selectedSlotId, viewport } }));
  vi.advanceTimersToNextFrame();
  vi.advanceTimersToNextFrame();
}

describe("a document's view", () => {
  it("is given when its slot comes into view, and a later document for the shown slot leaves the page's view", () => {
    const stored = { x: 40, y: 30, zoom: 1.5 };
    documentArrives("slot-a", stored);
    expect(given).toEqual([stored]);

    // The page pans to show a node; a document built before it heard of the
    // pan still carries the older view.
    documentArrives("slot-a", stored);
    documentArrives("slot-a", { x: -200, y: 0, zoom: 1.5 });
    expect(given).toEqual([stored]);

    // A switch, by the user or by the native side, gives the new slot's view.
    handlers.onSlotSelect("slot-b");
    const other = { x: 5, y: 6, zoom: 0.5 };
    documentArrives("slot-b", other);
    documentArrives("slot-a", stored);
    expect(given).toEqual([stored, other, stored]);
  });
});
