import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { lfoRecord } from "../core/bridge/stateDocument";
import { useAppStore } from "../core/store/useAppStore";
import { curve, expectCurve, triples, type Triple } from "../tests/support/curves";
import { installJuceDouble, type JuceDouble } from "../tests/support/juceDouble";
import { fire, render } from "../tests/support/render";
import { morphShapes, sampleCurve, toScreen, updateActiveCell, type Anchor } from "./curveMath";
import { RANDOM_POOL } from "./curveTables";
import { segmentHandleLevel } from "./curveEdits";
import { DocumentCurveSync, useLfoLogic, type LfoLogic, type LfoLogicOptions } from "./useLfoLogic";

const NODE = "lfo-1";

let juce: JuceDouble;
const shapeUpdates = () =>
  (juce.events("LFO_SHAPE_UPDATE") as { anchors: Anchor[]; isUndoCheckpoint: boolean }[]).map((p) => ({
    anchors: p.anchors,
    checkpoint: p.isUndoCheckpoint,
  }));

beforeEach(() => {
  juce = installJuceDouble();
  useAppStore.setState({ lfos: {} });
});

afterEach(() => {
  vi.restoreAllMocks();
});

// The node's store record as a document with these data fields makes it.
function seedLfo(data: Record<string, unknown>) {
  useAppStore.setState({ lfos: { [NODE]: lfoRecord(data) } });
}
const record = () => useAppStore.getState().lfos[NODE];

// ---- an editor around the hook, 1800 × 482 px so that pixels are grid units ----
type Mods = { ctrlKey?: boolean; shiftKey?: boolean };

function mountEditor(options: LfoLogicOptions) {
  let logic!: LfoLogic;

  function View(props: LfoLogicOptions) {
    logic = useLfoLogic(NODE, props);
    return (
      <svg ref={logic.svgRef}>
        <rect data-testid="bg" onMouseDown={logic.handleBgMouseDown} />
        {logic.anchors.map((_, i) => (
          <circle key={`a${i}`} data-anchor={i} onMouseDown={(e) => logic.handleMouseDown(e, "ANCHOR", i)} />
        ))}
        {logic.anchors.slice(0, -1).map((_, i) => (
          <path key={`c${i}`} data-control={i} onMouseDown={(e) => logic.handleMouseDown(e, "CONTROL", i)} />
        ))}
        <circle ref={logic.playheadCircleRef} data-testid="playhead" />
        <line ref={logic.playheadLineRef} data-testid="playhead-line" />
        <DocumentCurveSync onDocument={logic.syncToDocument} />
      </svg>
    );
  }

  const { container, root, unmount } = render(<View {...options} />);
  const svg = container.querySelector("svg")!;
  svg.getBoundingClientRect = () => ({ left: 0, top: 0, width: 1800, height: 482 }) as DOMRect;

  const press = (el: Element, x: number, y: number, mods: Mods = {}) => {
    const p = toScreen(x, y);
    fire(el, new MouseEvent("mousedown", { bubbles: true, clientX: p.x, clientY: p.y, ...mods }));
  };
  const movePixels = (clientX: number, clientY: number) =>
    fire(window, new MouseEvent("mousemove", { clientX, clientY }));
  return {
    get logic() {
      return logic;
    },
    container,
    unmount,
    rerender: (next: LfoLogicOptions) => act(() => root.render(<View {...next} />)),
    bgDown: (x: number, y: number, mods?: Mods) => press(container.querySelector("[data-testid=bg]")!, x, y, mods),
    anchorDown: (i: number, mods?: Mods) => {
      const a = logic.anchors[i];
      press(container.querySelector(`[data-anchor="${i}"]`)!, a.x, a.y, mods);
    },
    controlDown: (i: number, clientY: number) =>
      fire(container.querySelector(`[data-control="${i}"]`)!, new MouseEvent("mousedown", { bubbles: true, clientX: 900, clientY })),
    move: (x: number, y: number) => movePixels(toScreen(x, y).x, toScreen(x, y).y),
    movePixels,
    up: () => fire(window, new MouseEvent("mouseup")),
  };
}

const FLAT = curve([0, 0.5, 0.5], [1, 0.5, 0.5]);

describe("sending the curve", () => {
  it("sends the document curve once on mounting, without a checkpoint, and keeps it as the thumbnail", () => {
    seedLfo({});
    const doc = curve([0, 0.2, 0.5], [0.5, 0.9, 0.7], [1, 0.2, 0.5]);
    mountEditor({ anchors: doc });
    expect(shapeUpdates()).toEqual([{ anchors: doc, checkpoint: false }]);
    expect(juce.sent[0].payload).toMatchObject({ nodeId: NODE });
    expect(record().thumbnailAnchors).toEqual(doc);
  });

  it("starts flat without a usable document curve, and takes a later one of two or more anchors", () => {
    const ed = mountEditor({ anchors: curve([0.5, 1, 0.5]) });
    expect(triples(ed.logic.anchors)).toEqual(triples(FLAT));
    ed.rerender({ anchors: curve([0, 1, 0.5]) });
    expect(triples(ed.logic.anchors)).toEqual(triples(FLAT));
    const next = curve([0, 0, 0.5], [1, 1, 0.5]);
    ed.rerender({ anchors: next });
    expect(ed.logic.anchors).toEqual(next);
    expect(shapeUpdates().at(-1)).toEqual({ anchors: next, checkpoint: false });
  });
});

describe("a document sent again", () => {
  const nextDocument = () => act(() => useAppStore.setState((s) => ({ documentVersion: s.documentVersion + 1 })));

  it("puts its curve back in place of an edit even when the node kept its curve object", () => {
    const doc = curve([0, 0.2, 0.5], [1, 0.8, 0.5]);
    const ed = mountEditor({ anchors: doc });
    act(() => ed.logic.handleClear());
    expect(triples(ed.logic.anchors)).toEqual(triples(FLAT));
    juce.reset();
    nextDocument();
    expect(ed.logic.anchors).toEqual(doc);
    expect(shapeUpdates()).toEqual([{ anchors: doc, checkpoint: false }]);
  });

  it("sends nothing back when the editor already shows its curve", () => {
    const doc = curve([0, 0.2, 0.5], [1, 0.8, 0.5]);
    const ed = mountEditor({ anchors: doc });
    juce.reset();
    nextDocument();
    ed.rerender({ anchors: structuredClone(doc) });
    expect(shapeUpdates()).toEqual([]);
  });
});

describe("dragging anchors", () => {
  it("marks only the first update of a drag as an undo checkpoint", () => {
    const ed = mountEditor({ anchors: curve([0, 0.5, 0.5], [0.5, 0.5, 0.5], [1, 0.5, 0.5]) });
    juce.reset();
    ed.anchorDown(1);
    expect(juce.sent).toEqual([]);
    ed.move(0.4, 0.8);
    ed.move(0.3, 0.9);
    ed.up();
    ed.move(0.2, 0.2);
    expect(shapeUpdates().map((u) => u.checkpoint)).toEqual([true, false]);
    expect(ed.logic.anchors[1].x).toBeCloseTo(0.3, 9);
    expect(ed.logic.anchors[1].y).toBeCloseTo(0.9, 9);
  });

  it("lets a checkpoint from a plain click ride on the next curve change", () => {
    const ed = mountEditor({ anchors: FLAT });
    juce.reset();
    ed.anchorDown(0);
    ed.up();
    expect(juce.sent).toEqual([]);
    act(() => ed.logic.setAnchors(curve([0, 0, 0.5], [1, 1, 0.5])));
    act(() => ed.logic.setAnchors(curve([0, 1, 0.5], [1, 0, 0.5])));
    expect(shapeUpdates().map((u) => u.checkpoint)).toEqual([true, false]);
  });

  it("keeps an LFO's first anchor at x 0 and carries its level to the last", () => {
    const ed = mountEditor({ anchors: curve([0, 0.5, 0.5], [0.5, 0.2, 0.5], [1, 0.5, 0.5]) });
    ed.anchorDown(0);
    ed.move(0.3, 0.9);
    expect(triples(ed.logic.anchors)).toEqual([
      [0, 0.9, 0.5],
      [0.5, 0.2, 0.5],
      [1, 0.9, 0.5],
    ]);
  });

  it("moves a selection together; anchors dragged onto a neighbour end 0.001 apart, the dragged ones yielding", () => {
    const ed = mountEditor({ anchors: curve([0, 0.5, 0.5], [0.4, 0.5, 0.5], [0.5, 0.5, 0.5], [0.8, 0.5, 0.5], [1, 0.5, 0.5]) });
    ed.anchorDown(1);
    ed.up();
    ed.anchorDown(2, { ctrlKey: true });
    ed.up();
    expect([...ed.logic.selectedIndices].sort()).toEqual([1, 2]);
    ed.anchorDown(2);
    ed.move(0.95, 0.5);
    const xs = ed.logic.anchors.map((a) => a.x);
    expect(xs[1]).toBeCloseTo(0.798, 9);
    expect(xs[2]).toBeCloseTo(0.799, 9);
    expect(xs[3]).toBe(0.8);
  });

  it("moves an anchor toggled out of the selection on its own", () => {
    const ed = mountEditor({ anchors: curve([0, 0.5, 0.5], [0.3, 0.5, 0.5], [0.6, 0.5, 0.5], [1, 0.5, 0.5]) });
    ed.anchorDown(1);
    ed.up();
    ed.anchorDown(2, { shiftKey: true });
    ed.up();
    ed.anchorDown(1, { ctrlKey: true });
    expect([...ed.logic.selectedIndices]).toEqual([2]);
    ed.move(0.3, 0.9);
    expect(ed.logic.anchors.map((a) => a.y)).toEqual([0.5, 0.9, 0.5, 0.5]);
  });

  it("snaps to the grid when snapping is on", () => {
    seedLfo({ snap: true, gridX: 4, gridY: 4 });
    const ed = mountEditor({ anchors: curve([0, 0.5, 0.5], [0.5, 0.5, 0.5], [1, 0.5, 0.5]) });
    ed.anchorDown(1);
    ed.move(0.3, 0.7);
    expect(triples(ed.logic.anchors)[1]).toEqual([0.25, 0.75, 0.5]);
  });

  it("bends a segment with its handle under the pointer, never away from it, as one undo step", () => {
    // A falling segment (handle at level 0.5) and a rising one; 422 pixels are one level unit.
    const ed = mountEditor({ anchors: curve([0, 1, 0.5], [0.5, 0, 0.5], [1, 1, 0.5]) });
    const handle = (i: number) => segmentHandleLevel(ed.logic.anchors, i)!;
    juce.reset();
    ed.controlDown(0, 241);
    ed.movePixels(900, 241 - 40);
    expect(handle(0)).toBeCloseTo(0.5 + 40 / 422, 9);
    expect(ed.logic.anchors[0].tension).toBeLessThan(0.5);
    ed.movePixels(900, 241 - 90);
    expect(handle(0)).toBeCloseTo(0.5 + 90 / 422, 9);
    // Back down past the straight line: straight, and no further.
    ed.movePixels(900, 241 + 90);
    expect(ed.logic.anchors[0].tension).toBe(0.5);
    ed.up();
    expect(shapeUpdates().map((u) => u.checkpoint)).toEqual([true, false, false]);

    // The rising segment bends downward; dragged up it stays straight.
    ed.controlDown(1, 241);
    ed.movePixels(900, 241 - 40);
    expect(ed.logic.anchors[1].tension).toBe(0.5);
    ed.movePixels(900, 241 + 100);
    expect(handle(1)).toBeCloseTo(0.5 - 100 / 422, 9);
    ed.movePixels(900, 5000);
    expect(ed.logic.anchors[1].tension).toBe(0);
  });
});

describe("background gestures", () => {
  it("adds an anchor on an LFO's double click, kept off the cycle's end, and drags it", () => {
    const ed = mountEditor({ anchors: FLAT });
    ed.bgDown(0.995, 0.7);
    ed.up();
    juce.reset();
    ed.bgDown(0.995, 0.7);
    expect(triples(ed.logic.anchors)).toEqual([
      [0, 0.5, 0.5],
      [0.99, 0.7, 0.5],
      [1, 0.5, 0.5],
    ]);
    expect([...ed.logic.selectedIndices]).toEqual([1]);
    expect(shapeUpdates().map((u) => u.checkpoint)).toEqual([true]);
    ed.move(0.5, 0.2);
    expect(ed.logic.anchors[1].x).toBeCloseTo(0.495, 9);
    expect(ed.logic.anchors[1].y).toBeCloseTo(0.2, 9);
  });

  it("only lassos on an envelope's double click", () => {
    const env = curve([0, 0, 0.5], [0.1, 1, 0.5], [0.2, 1, 0.5], [0.4, 0.6, 0.5], [0.8, 0, 0.5]);
    const ed = mountEditor({ anchors: env, envMode: true });
    ed.bgDown(0.5, 0.5);
    ed.up();
    ed.bgDown(0.5, 0.5);
    expect(ed.logic.anchors).toHaveLength(5);
    ed.move(0.05, 0.9);
    expect([...ed.logic.selectedIndices]).toEqual([3]);
  });

  it("selects the anchors inside the lasso, edges included, and drops the rectangle on release", () => {
    const ed = mountEditor({ anchors: curve([0, 0.5, 0.5], [0.25, 0.8, 0.5], [0.5, 0.2, 0.5], [0.75, 0.8, 0.5], [1, 0.5, 0.5]) });
    ed.bgDown(0.25, 0.9);
    ed.move(0.6, 0.2);
    const from = toScreen(0.25, 0.9);
    const to = toScreen(0.6, 0.2);
    expect(ed.logic.lassoRect!.x).toBeCloseTo(from.x, 9);
    expect(ed.logic.lassoRect!.y).toBeCloseTo(from.y, 9);
    expect(ed.logic.lassoRect!.w).toBeCloseTo(to.x - from.x, 9);
    expect(ed.logic.lassoRect!.h).toBeCloseTo(to.y - from.y, 9);
    expect([...ed.logic.selectedIndices].sort()).toEqual([1, 2]);
    ed.up();
    expect(ed.logic.lassoRect).toBeNull();
    expect([...ed.logic.selectedIndices].sort()).toEqual([1, 2]);
  });

  it("paints cells while the draw tab shows: height follows the pointer inside a cell, each new cell over the last", () => {
    seedLfo({ drawMode: "GATE", gridX: 4 });
    const ed = mountEditor({ anchors: FLAT });
    act(() => ed.logic.setDrawTabActive(true));
    juce.reset();
    ed.bgDown(0.1, 0.2);
    ed.move(0.15, 0.7);
    ed.move(0.3, 0.6);
    ed.up();
    const cell0 = updateActiveCell(FLAT, 0, 0.7, 4, 0.2, "GATE");
    const expected = updateActiveCell(cell0, 1, 0.6, 4, 0.2, "GATE");
    expectCurve(ed.logic.anchors, expected);
    expect(shapeUpdates().map((u) => u.checkpoint)).toEqual([true, false, false]);
  });

  it("selects instead of painting in DOT mode, unless Shift is held", () => {
    seedLfo({ drawMode: "DOT", gridX: 4 });
    const ed = mountEditor({ anchors: FLAT });
    act(() => ed.logic.setDrawTabActive(true));
    ed.bgDown(0.6, 0.3);
    ed.up();
    expect(ed.logic.anchors).toHaveLength(2);
    ed.bgDown(0.6, 0.3, { shiftKey: true });
    expectCurve(ed.logic.anchors, updateActiveCell(FLAT, 2, 0.3, 4, 0.3, "DOT"));
  });

  it("paints RANDOM with a new shape and base level drawn on entering each cell", () => {
    seedLfo({ drawMode: "RANDOM", randomY: true, gridX: 4 });
    const ed = mountEditor({ anchors: FLAT });
    act(() => ed.logic.setDrawTabActive(true));
    const pick = (id: string) => (RANDOM_POOL.indexOf(id as never) + 0.5) / RANDOM_POOL.length;
    const draws = [0.3, pick("GATE"), pick("RAMP_UP"), 0.9];
    const random = vi.spyOn(Math, "random").mockImplementation(() => draws.shift()!);
    vi.spyOn(console, "log").mockImplementation(() => {});
    ed.bgDown(0.1, 0.8);
    const first = updateActiveCell(FLAT, 0, 0.3, 4, 0.3, "GATE");
    expect(ed.logic.anchors).toEqual(first);
    ed.move(0.2, 0.1);
    expect(ed.logic.anchors).toEqual(first);
    ed.move(0.6, 0.1);
    expect(ed.logic.anchors).toEqual(updateActiveCell(first, 2, 0.9, 4, 0.9, "RAMP_UP"));
    expect(random).toHaveBeenCalledTimes(4);
  });
});

describe("commands", () => {
  it("flips horizontally as one checkpoint sent at once, then again without", () => {
    const ed = mountEditor({ anchors: curve([0, 0, 0.2], [0.25, 1, 0.5], [1, 0, 0.5]) });
    juce.reset();
    act(() => ed.logic.handleFlipHorizontal());
    const flipped: Triple[] = [
      [0, 0, 0.5],
      [0.75, 1, 0.8],
      [1, 0, 0.5],
    ];
    expect(shapeUpdates().map((u) => [triples(u.anchors), u.checkpoint])).toEqual([
      [flipped, true],
      [flipped, false],
    ]);
  });

  it("flips vertically the same way", () => {
    const ed = mountEditor({ anchors: curve([0, 0.2, 0.5], [1, 0.9, 0.5]) });
    juce.reset();
    act(() => ed.logic.handleFlipVertical());
    expect(shapeUpdates().map((u) => u.checkpoint)).toEqual([true, false]);
    expect(ed.logic.anchors[0].y).toBeCloseTo(0.8, 12);
    expect(ed.logic.anchors[1].y).toBeCloseTo(0.1, 12);
  });

  it("clears, quantizes and deletes the selection, each as a checkpoint", () => {
    seedLfo({ gridX: 4, gridY: 2 });
    const ed = mountEditor({ anchors: curve([0, 0.1, 0.5], [0.3, 0.7, 0.5], [0.6, 0.2, 0.5], [1, 0.9, 0.5]) });
    juce.reset();
    act(() => ed.logic.handleQuantize());
    expect(triples(ed.logic.anchors)).toEqual([
      [0, 0.1, 0.5],
      [0.25, 0.5, 0.5],
      [0.5, 0, 0.5],
      [1, 0.9, 0.5],
    ]);
    act(() => ed.logic.handleDeleteSelected());
    ed.bgDown(0, 1);
    ed.move(1, 0);
    ed.up();
    act(() => ed.logic.handleDeleteSelected());
    expect(triples(ed.logic.anchors)).toEqual([
      [0, 0.1, 0.5],
      [1, 0.9, 0.5],
    ]);
    expect(ed.logic.selectedIndices.size).toBe(0);
    act(() => ed.logic.handleClear());
    expect(triples(ed.logic.anchors)).toEqual(triples(FLAT));
    expect(shapeUpdates().map((u) => u.checkpoint)).toEqual([true, true, true]);
  });

  it("writes snap and the draw mode into the store and sends them", () => {
    seedLfo({ snap: false });
    const ed = mountEditor({ anchors: FLAT });
    juce.reset();
    act(() => ed.logic.toggleSnap());
    act(() => ed.logic.setDrawMode("SINE"));
    expect(record()).toMatchObject({ snap: true, drawMode: "SINE" });
    expect(ed.logic.drawMode).toBe("SINE");
    expect(juce.sent).toEqual([
      { eventId: "LFO_PROP_CHANGED", payload: { nodeId: NODE, prop: "snap", val: true } },
      { eventId: "LFO_PROP_CHANGED", payload: { nodeId: NODE, prop: "drawMode", val: "SINE" } },
    ]);
  });
});

describe("morph and playhead", () => {
  const A = curve([0, 0, 0.5], [1, 1, 0.5]);
  const B = curve([0, 1, 0.5], [0.5, 0, 0.5], [1, 1, 0.5]);
  const C = curve([0, 0.5, 0.5], [1, 0.5, 0.5]);

  it("follows the morph between the nearest snapshots while anchors are shown, from the edit that moves it", () => {
    seedLfo({ morphSnapshots: [A, B, C], morphValue: 0.25 });
    // Showing the editor sends the stored curve as it is, morphed or not.
    const stored = curve([0, 0.2, 0.5], [1, 0.7, 0.5]);
    const ed = mountEditor({ anchors: stored });
    expect(shapeUpdates()).toEqual([{ anchors: stored, checkpoint: false }]);
    juce.reset();

    // A document saying again what the store holds moves nothing.
    act(() => useAppStore.getState().updateLfo(NODE, { morphSnapshots: structuredClone([A, B, C]), morphValue: 0.25, showAnchors: true }));
    expect(shapeUpdates()).toEqual([]);

    // The morphed curve joins the morph's own step, even where a click on an
    // anchor left a checkpoint waiting.
    ed.anchorDown(0);
    fire(window, new MouseEvent("mouseup"));
    act(() => useAppStore.getState().updateLfo(NODE, { morphValue: 0.75 }));
    expect(ed.logic.anchors).toEqual(morphShapes(B, C, 0.5));
    act(() => useAppStore.getState().updateLfo(NODE, { morphSnapshots: [A, C] }));
    expect(ed.logic.anchors).toEqual(morphShapes(A, C, 0.75));
    expect(shapeUpdates().map((u) => u.checkpoint)).toEqual([false, false]);
  });

  it("blends the sampled snapshots and leaves the curve alone while anchors are hidden", () => {
    seedLfo({ morphSnapshots: [A, B], morphValue: 0.5, showAnchors: false });
    const ed = mountEditor({ anchors: FLAT });
    expect(triples(ed.logic.anchors)).toEqual(triples(FLAT));
    const a = sampleCurve(A);
    const b = sampleCurve(B);
    const lut = ed.logic.morphedLut!;
    for (const k of [0, 300, 511, 1023]) expect(lut[k]).toBeCloseTo((a[k] + b[k]) / 2, 6);
    act(() => useAppStore.getState().updateLfo(NODE, { morphSnapshots: [A] }));
    expect(ed.logic.morphedLut).toBeNull();
  });

  it("moves the playhead to the node's position and the curve's height when either changes", () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => frames.push(cb));
    vi.spyOn(window, "cancelAnimationFrame").mockImplementation(() => {});
    const ed = mountEditor({ anchors: curve([0, 0, 0.5], [1, 1, 0.5]) });
    (window as { __LFO_POSITIONS__?: unknown }).__LFO_POSITIONS__ = { [NODE]: 0.25 };
    frames.shift()!(0);
    const p = toScreen(0.25, 0.25);
    const circle = ed.container.querySelector("[data-testid=playhead]")!;
    expect(Number(circle.getAttribute("cx"))).toBeCloseTo(p.x, 9);
    expect(Number(circle.getAttribute("cy"))).toBeCloseTo(p.y, 9);
    expect(Number(ed.container.querySelector("[data-testid=playhead-line]")!.getAttribute("x1"))).toBeCloseTo(p.x, 9);
    // Drawn: no further frame until something changes.
    expect(frames).toHaveLength(0);

    // Same position, new curve: the playhead follows the curve's height.
    ed.rerender({ anchors: curve([0, 1, 0.5], [1, 0, 0.5]) });
    frames.shift()!(0);
    const q = toScreen(0.25, 0.75);
    expect(Number(circle.getAttribute("cy"))).toBeCloseTo(q.y, 9);
    // The same positions written again: nothing moved, nothing is drawn.
    circle.setAttribute("cy", "-1");
    (window as { __LFO_POSITIONS__?: unknown }).__LFO_POSITIONS__ = { [NODE]: 0.25 };
    frames.shift()!(0);
    expect(circle.getAttribute("cy")).toBe("-1");
    expect(frames).toHaveLength(0);
    (window as { __LFO_POSITIONS__?: unknown }).__LFO_POSITIONS__ = undefined;
  });
});

it("stops following the pointer when the editor goes mid-gesture", () => {
  const ed = mountEditor({ anchors: curve([0, 0.5, 0.5], [0.5, 0.5, 0.5], [1, 0.5, 0.5]) });
  ed.anchorDown(1);
  ed.unmount();
  juce.reset();
  const errors = vi.spyOn(console, "error").mockImplementation(() => {});
  ed.movePixels(100, 100);
  expect(juce.sent).toEqual([]);
  expect(errors).not.toHaveBeenCalled();
});
