import { describe, expect, it } from "vitest";
import type { Node } from "@xyflow/react";
import { REVEAL_MARGIN, arrivedArea, shiftInto, viewportShowing, visibleCanvasRect } from "./placement";
import { VIRTUAL_MACRO_ID } from "./connections";
import { comment, node } from "../../tests/support/canvasNodes";

const pane = { width: 1000, height: 600 };

describe("the canvas rectangle the user sees", () => {
  it.each([
    { what: "at the origin, zoom 1", viewport: { x: 0, y: 0, zoom: 1 }, covered: 0, view: { x: 0, y: 0, width: 1000, height: 600 } },
    { what: "panned", viewport: { x: -300, y: 200, zoom: 1 }, covered: 0, view: { x: 300, y: -200, width: 1000, height: 600 } },
    { what: "zoomed out", viewport: { x: 0, y: 0, zoom: 0.5 }, covered: 0, view: { x: 0, y: 0, width: 2000, height: 1200 } },
    { what: "rounded inward", viewport: { x: 0.5, y: -0.5, zoom: 3 }, covered: 0, view: { x: 0, y: 1, width: 333, height: 199 } },
    { what: "behind the slot list", viewport: { x: 0, y: 0, zoom: 2 }, covered: 240, view: { x: 120, y: 0, width: 380, height: 300 } },
  ])("$what", ({ viewport, covered, view }) => {
    expect(visibleCanvasRect(viewport, pane, covered)).toEqual(view);
  });
});

describe("moving the view to show placed nodes", () => {
  const viewport = { x: 0, y: 0, zoom: 1 };
  it.each([
    { what: "already in view: no move", area: { x: 100, y: 100, width: 200, height: 200 }, covered: 0, moved: null },
    { what: "below: up just enough", area: { x: 100, y: 800, width: 200, height: 200 }, covered: 0, moved: { x: 0, y: -(1000 - 600 + REVEAL_MARGIN), zoom: 1 } },
    { what: "sticking out at the right: left just enough", area: { x: 900, y: 200, width: 200, height: 200 }, covered: 0, moved: { x: -(1100 - 1000 + REVEAL_MARGIN), y: 0, zoom: 1 } },
    { what: "left of it: right just enough", area: { x: -500, y: 0, width: 200, height: 200 }, covered: 0, moved: { x: 500 + REVEAL_MARGIN, y: 0, zoom: 1 } },
    { what: "under the slot list: clear of it", area: { x: 100, y: 0, width: 200, height: 200 }, covered: 240, moved: { x: 140 + REVEAL_MARGIN, y: 0, zoom: 1 } },
    { what: "larger than the view: its top-left corner", area: { x: 2000, y: 0, width: 1200, height: 200 }, covered: 0, moved: { x: -2000 + REVEAL_MARGIN, y: 0, zoom: 1 } },
  ])("$what", ({ area, covered, moved }) => {
    expect(viewportShowing(viewport, pane, area, covered)).toEqual(moved);
  });

  it("keeps the zoom and counts in canvas units", () => {
    const moved = viewportShowing({ x: 0, y: 0, zoom: 0.5 }, pane, { x: 0, y: 2000, width: 200, height: 200 });
    expect(moved).toEqual({ x: 0, y: -(1100 - 600 + REVEAL_MARGIN), zoom: 0.5 });
  });
});

describe("the shift that shows a box inside another, no further", () => {
  const canvas = { x: 0, y: 72, width: 1300, height: 675 };
  it.each([
    { what: "inside: none", box: { x: 100, y: 100, width: 700, height: 35 }, shift: { dx: 0, dy: 0 } },
    { what: "above the top: down to the edge", box: { x: 100, y: -71, width: 700, height: 35 }, shift: { dx: 0, dy: 143 } },
    { what: "across the top: down to the edge", box: { x: 100, y: 60, width: 700, height: 35 }, shift: { dx: 0, dy: 12 } },
    { what: "below the bottom: up to the edge", box: { x: 100, y: 740, width: 700, height: 35 }, shift: { dx: 0, dy: -28 } },
    { what: "across the left edge too", box: { x: -14, y: -71, width: 700, height: 35 }, shift: { dx: 14, dy: 143 } },
    { what: "wider than the canvas, its start in view: none", box: { x: 100, y: 100, width: 2000, height: 35 }, shift: { dx: 0, dy: 0 } },
    { what: "wider than the canvas, its start past the right: its start to the left edge", box: { x: 1400, y: 100, width: 2000, height: 35 }, shift: { dx: -1400, dy: 0 } },
  ])("$what", ({ box, shift }) => {
    expect(shiftInto(box, canvas)).toEqual(shift);
  });
});

describe("the nodes a placing request brought", () => {
  const box = comment("comment-1", 1000, 1000, 600, 400);
  const known = new Set(["macro-1", "comment-1"]);
  it("are those not known before, measured where they lie on the canvas", () => {
    const member = node("macro-2", "macro", 200, 200, { parentId: "comment-1", measured: { width: 176, height: 176 } });
    const nodes = [node("macro-1", "macro", 0, 0), box, member] as Node[];
    expect(arrivedArea(known, nodes)).toEqual({ x: 1200, y: 1200, width: 176, height: 176 });
  });

  it("with what the user sees, only those out of it count", () => {
    const nodes = [node("macro-1", "macro", 0, 0), box, node("control-2", "control", 200, 0), node("macro-3", "macro", 0, 900)] as Node[];
    const visible = { x: 0, y: 0, width: 1000, height: 600 };
    expect(arrivedArea(known, nodes, visible)).toEqual({ x: 0, y: 900, width: 176, height: 176 });
    expect(arrivedArea(known, nodes.slice(0, 3) as Node[], visible)).toBeNull();
    // Too far apart to be shown together: the first.
    const apart = [...nodes, node("control-4", "control", 0, -900)] as Node[];
    expect(arrivedArea(known, apart, visible)).toEqual({ x: 0, y: 900, width: 176, height: 176 });
  });

  it("leave out a connection's placeholders; none arrived gives no area", () => {
    const nodes = [node("macro-1", "macro", 0, 0), box, node(VIRTUAL_MACRO_ID, "macro", 400, 400)] as Node[];
    expect(arrivedArea(known, nodes)).toBeNull();
  });
});
