import { describe, expect, it } from "vitest";
import {
  alignPayload,
  commentBodyAt,
  commentRequest,
  lassoSelection,
  previewFrame,
  rowSelection,
  selectedByKind,
  withSelection,
} from "./selection";
import { fitMenu, fitSubmenu, withAlpha } from "./menuLayout";
import { comment, node } from "../../tests/support/canvasNodes";

describe("the comment whose body takes a press", () => {
  const nodes = [
    comment("comment-big", 0, 0, 1000, 800),
    comment("comment-small", 200, 200, 400, 300),
    comment("comment-folded", 0, 900, 400, 300, { data: { collapsed: true } }),
  ];
  it.each([
    [{ x: 300, y: 300 }, "comment-small"],
    [{ x: 300, y: 250 }, "comment-big"],
    [{ x: 800, y: 100 }, "comment-big"],
    [{ x: 50, y: 50 }, null],
    [{ x: 50, y: 1100 }, null],
    [{ x: 1100, y: 100 }, null],
  ])("at %j is %s", (point, id) => {
    expect(commentBodyAt(point, nodes)).toBe(id);
  });
});

describe("the selection", () => {
  const nodes = [
    comment("comment-1", 0, 0, 800, 400, { selected: true }),
    node("macro-1", "macro", 0, 0, { parentId: "comment-1" }),
    node("lfo-1", "lfoDrawer", 0, 0, { selected: true }),
    node("control-1", "control", 0, 0, { selected: true }),
    node("knob-1", "knob", 0, 0, { selected: true }),
    node("knob-2", "knob", 0, 0),
  ];

  it("by kind counts LFOs as macros and leaves comments out", () => {
    expect(selectedByKind(nodes)).toEqual({ macroIds: ["lfo-1"], controlIds: ["control-1"], knobIds: ["knob-1"] });
  });

  it("of a table row is its source, link and knob, each of its own kind", () => {
    const row = { macroId: "lfo-1", controlId: "control-1", paramId: "knob-2" };
    expect([...rowSelection(nodes, row)]).toEqual(["lfo-1", "control-1", "knob-2"]);
    expect([...rowSelection(nodes, { macroId: "knob-1", controlId: "", paramId: "macro-1" })]).toEqual([]);
    const after = withSelection(nodes, rowSelection(nodes, row));
    expect(after.filter((n) => n.selected).map((n) => n.id)).toEqual(["lfo-1", "control-1", "knob-2"]);
    expect(after[3]).toBe(nodes[3]);
  });

  it("by a lasso is every node its rectangle touches, members at their place on the canvas", () => {
    const canvas = [
      comment("comment-1", 1000, 1000, 400, 300, { measured: { width: 400, height: 300 } }),
      node("macro-1", "macro", 10, 100, { parentId: "comment-1", measured: { width: 170, height: 170 } }),
      node("knob-1", "knob", 0, 0),
      node("knob-2", "knob", 500, 0, { width: 40, height: 40 }),
    ];
    expect([...lassoSelection(canvas, { x: 1100, y: 1150, width: 10, height: 10 })]).toEqual(["comment-1", "macro-1"]);
    expect([...lassoSelection(canvas, { x: 140, y: 40, width: 400, height: 5 })]).toEqual(["knob-1"]);
    expect([...lassoSelection(canvas, { x: 540, y: 0, width: 100, height: 100 })]).toEqual([]);
  });
});

describe("aligning", () => {
  const selected = (id: string, type: string, x: number, y: number, extra = {}) => node(id, type, x, y, { selected: true, ...extra });
  it("sends nothing below two nodes", () => {
    expect(alignPayload("right", [selected("knob-1", "knob", 0, 0), node("knob-2", "knob", 0, 0)])).toBeNull();
  });

  it("sends only the selected comments when there are any", () => {
    const nodes = [
      selected("comment-1", "comment", 0, 0, { width: 300, height: 200 }),
      selected("comment-2", "comment", 400, 0, { measured: { width: 500, height: 100 } }),
      selected("knob-1", "knob", 0, 0),
      selected("knob-2", "knob", 0, 0),
      selected("knob-3", "knob", 0, 0),
    ];
    expect(alignPayload("top", nodes)).toEqual({
      direction: "top",
      nodes: [
        { id: "comment-1", type: "comment", x: 0, y: 0, width: 300, height: 200 },
        { id: "comment-2", type: "comment", x: 400, y: 0, width: 500, height: 100 },
      ],
    });
  });

  it("sends every selected node at its own position, with its width, else measured width, else 100 by 50", () => {
    const nodes = [
      selected("knob-1", "knob", 10, 20, { parentId: "comment-9", width: 120, measured: { width: 170, height: 170 } }),
      selected("macro-1", "macro", 30, 40),
    ];
    expect(alignPayload("left", nodes)?.nodes).toEqual([
      { id: "knob-1", type: "knob", x: 10, y: 20, width: 120, height: 170 },
      { id: "macro-1", type: "macro", x: 30, y: 40, width: 100, height: 50 },
    ]);
  });
});

describe("a new comment around the selection", () => {
  it("frames the selected nodes that are not comments, with room for the header", () => {
    const nodes = [
      node("knob-1", "knob", 200, 200, { selected: true, measured: { width: 170, height: 170 } }),
      node("macro-1", "macro", 600, 400, { selected: true }),
      comment("comment-1", -500, -500, 300, 200, { selected: true }),
    ];
    expect(commentRequest(nodes)).toEqual({
      position: { x: 170, y: 130 },
      width: 560,
      height: 350,
      containedNodeIds: ["knob-1", "macro-1"],
    });
    expect(commentRequest([nodes[2]])).toBeNull();
  });
});

describe("the patch preview's frame", () => {
  it("boxes the selection on the canvas, widened by 30, 600 wide and as high as the box's proportion says", () => {
    const nodes = [
      comment("comment-1", 100, 100, 400, 250, { selected: true }),
      node("knob-1", "knob", 10, 10, { parentId: "comment-1", selected: true }),
      node("macro-1", "macro", 1000, 1000),
    ];
    expect(previewFrame(nodes)).toEqual({ box: { x: 70, y: 70, width: 460, height: 310 }, width: 600, height: 404 });
    expect(previewFrame([nodes[2]])).toBeNull();
  });
});

describe("the menu in the window", () => {
  const view = { width: 1300, height: 747 };
  it.each([
    [{ x: 100, y: 100 }, { x: 100, y: 100 }],
    [{ x: 1290, y: 100 }, { x: 1140, y: 100 }],
    [{ x: 100, y: 700 }, { x: 100, y: 547 }],
    [{ x: 1290, y: 740 }, { x: 1140, y: 547 }],
  ])("opened at %j sits at %j", (at, placed) => {
    expect(fitMenu(at, { width: 160, height: 200 }, view)).toEqual(placed);
  });

  it("never goes past the window's corner", () => {
    expect(fitMenu({ x: 50, y: 50 }, { width: 2000, height: 1000 }, view)).toEqual({ x: 0, y: 0 });
  });

  it("opens the theme list right of the menu, else left of it, and moved up when it would cross the bottom", () => {
    expect(fitSubmenu({ left: 100, right: 260 }, 300, { width: 180, height: 240 }, view)).toEqual({ x: 262, y: 300 });
    expect(fitSubmenu({ left: 1000, right: 1160 }, 600, { width: 180, height: 240 }, view)).toEqual({ x: 818, y: 507 });
  });

  it.each([
    ["#56ab2f", "#56ab2f30"],
    ["#abc", "#aabbcc30"],
    ["#FFFFFFFF", "#FFFFFF30"],
    ["red", "red"],
  ])("gives %s the alpha part as %s", (colour, withPart) => {
    expect(withAlpha(colour, "30")).toBe(withPart);
  });
});
