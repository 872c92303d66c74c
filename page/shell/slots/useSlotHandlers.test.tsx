import { createRef, type RefObject } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useSlotHandlers } from "./useSlotHandlers";
import type { GraphAppHandle } from "../canvas/GraphApp";
import { reportViewport } from "../canvas/viewReports";
import { initialAppState, useAppStore } from "../../core/store/useAppStore";
import { installJuceDouble } from "../../tests/support/juceDouble";
import { fire, render } from "../../tests/support/render";
import type { SlotSidebarHandlers } from "./SlotSidebar";

type View = { x: number; y: number; zoom: number };

const SLOTS = [
  { id: "slot-a", name: "A", automationBypassed: false, alwaysVisible: false },
  { id: "slot-b", name: "B", automationBypassed: false, alwaysVisible: false },
];

let shown: View;
let handlers: SlotSidebarHandlers;

function Frame({ canvas }: { canvas: RefObject<GraphAppHandle | null> }) {
  handlers = useSlotHandlers(canvas);
  return null;
}

beforeEach(() => {
  installJuceDouble();
  useAppStore.setState(initialAppState());
  vi.useFakeTimers({ toFake: ["requestAnimationFrame", "cancelAnimationFrame"] });
  shown = { x: 0, y: 0, zoom: 1 };
  const canvas = createRef<GraphAppHandle | null>() as { current: GraphAppHandle | null };
  canvas.current = {
    getViewport: () => shown,
    setViewport: (view) => {
      shown = view;
    },
  };
  render(<Frame canvas={canvas} />);
});

afterEach(() => vi.useRealTimers());

function documentArrives(selectedSlotId: string, viewport: View, frames = 2) {
  fire(window, new CustomEvent("slotsLoaded", { detail: { slots: SLOTS, selectedSlotId, viewport } }));
  for (let i = 0; i < frames; i++) vi.advanceTimersToNextFrame();
}

// The page moves its own view (a pan that shows a node just placed, a drag,
// a fit) and tells the native side.
function pageMovesTo(view: View) {
  shown = view;
  reportViewport(view);
}

const STORED = { x: 40, y: 40, zoom: 1 };
const PAN_1 = { x: -360, y: 40, zoom: 1 };
const PAN_2 = { x: -360, y: -200, zoom: 1 };
const MEANT = { x: 12, y: 8, zoom: 0.75 };

describe("a document's view", () => {
  it("is given on opening, the last of several documents winning", () => {
    documentArrives("slot-a", { x: 0, y: 0, zoom: 1 }, 0);
    documentArrives("slot-a", STORED);
    expect(shown).toEqual(STORED);
  });

  it.each([
    ["the view given before the page's pan", [PAN_1], STORED, PAN_1],
    ["a report older than the latest", [PAN_1, PAN_2], PAN_1, PAN_2],
    ["the view given, after two reports", [PAN_1, PAN_2], STORED, PAN_2],
    ["the latest report itself", [PAN_1], PAN_1, PAN_1],
    ["a view the page never had: the native side means it", [PAN_1], MEANT, MEANT],
  ])("after the page's own moves, a later document carrying %s shows the right view", (_, moves, carried, expected) => {
    documentArrives("slot-a", STORED);
    for (const move of moves) pageMovesTo(move);
    documentArrives("slot-a", carried);
    expect(shown).toEqual(expected);
  });

  it("is not given over a move the page reports while the document waits its two frames", () => {
    documentArrives("slot-a", STORED);
    documentArrives("slot-a", MEANT, 1);
    pageMovesTo(PAN_1);
    vi.advanceTimersToNextFrame();
    expect(shown).toEqual(PAN_1);
  });

  it("of a slot coming into view is given, whatever the page showed before", () => {
    documentArrives("slot-a", STORED);
    pageMovesTo(PAN_1);
    handlers.onSlotSelect("slot-b");
    documentArrives("slot-b", STORED);
    expect(shown).toEqual(STORED);
    pageMovesTo(PAN_2);
    handlers.onSlotSelect("slot-a");
    documentArrives("slot-a", PAN_1);
    expect(shown).toEqual(PAN_1);
  });
});
