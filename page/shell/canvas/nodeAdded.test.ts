import { describe, expect, it } from "vitest";
import { addedNodeRecords, parseAddedNode, planNodeAdded, withAddedNode, type AddedNode } from "./nodeAdded";
import { emptyPresetBank, type NodeRecords } from "../../core/store/records";
import { comment, node } from "../../tests/support/canvasNodes";

const added = (over: Partial<AddedNode> = {}): AddedNode => ({
  id: "macro-2",
  type: "macro",
  x: 215,
  y: 390,
  label: "Sweep",
  value: 0.25,
  theme: "ocean",
  color: "#ff0055",
  ...over,
});

describe("where a node the native side added lands", () => {
  const comments = [
    comment("comment-folded", 0, 0, 2000, 2000, { data: { collapsed: true } }),
    comment("comment-tight", 200, 200, 200, 200),
    comment("comment-wide", 0, 0, 1000, 600),
  ];

  it("on the grid, outside comments, with the notice's data", () => {
    const plan = planNodeAdded(added({ paramId: "Param3", width: 640, height: 300, anchors: [] }), [], 200);
    expect(plan.node).toEqual({
      id: "macro-2",
      type: "macro",
      position: { x: 200, y: 200 },
      data: {
        label: "Sweep",
        value: 0.25,
        theme: "ocean",
        color: "#ff0055",
        paramId: "Param3",
        customWidth: 640,
        customHeight: 300,
        anchors: [],
      },
      className: "theme-ocean",
      style: { "--node-theme": "ocean" },
    });
    expect(plan.componentAdded).toEqual({ nodeId: "macro-2", type: "macro", x: 200, y: 200 });
  });

  it.each([
    ["a knob", added({ id: "knob-2", type: "knob" }), "comment-tight", { x: 0, y: 0 }],
    ["an LFO, three cells wide", added({ id: "lfo-2", type: "lfoDrawer" }), "comment-wide", { x: 200, y: 200 }],
    ["a node on the 10 grid", added({ x: 217, y: 393 }), "comment-tight", { x: 10, y: 190 }],
  ])("%s in the first open comment that wholly holds it", (_name, notice, parent, position) => {
    const plan = planNodeAdded(notice, comments, notice.x === 217 ? 10 : 200);
    expect([plan.node.parentId, plan.node.position]).toEqual([parent, position]);
    expect(plan.componentAdded).toEqual({ nodeId: notice.id, type: notice.type, ...position, parentComment: parent });
  });

  it("appends the node, or takes the place of a node with its id", () => {
    const list = [node("macro-1", "macro", 0, 0), node("macro-2", "macro", 0, 0)];
    const fresh = node("macro-2", "macro", 200, 200);
    expect(withAddedNode(list, fresh).map((n) => [n.id, n.position.x])).toEqual([
      ["macro-1", 0],
      ["macro-2", 200],
    ]);
    expect(withAddedNode(list, node("macro-3", "macro", 0, 0)).map((n) => n.id)).toEqual(["macro-1", "macro-2", "macro-3"]);
  });

  it.each([
    ["not JSON", "{"],
    ["not an object", "[1]"],
    ["without an id", JSON.stringify({ x: 1, y: 2 })],
    ["without a position", JSON.stringify({ id: "macro-1", x: "1", y: 2 })],
    ["with a type that is not text", JSON.stringify({ id: "macro-1", x: 1, y: 2, type: 3 })],
  ])("refuses a notice %s", (_name, text) => {
    expect(() => parseAddedNode(text)).toThrow();
  });
});

describe("the store records a new node brings", () => {
  const records = (): NodeRecords => ({
    knobs: { "knob-1": { label: "Old", value: 0.9, showModArcs: false } },
    macros: { "macro-1": { label: "Old", value: 0.9, showModArcs: false, isMidiLearning: true } },
    controls: {},
    lfos: {},
    comments: {},
  });

  it("updates an existing macro's label, value and theme, or adds one in the slot's automation mode", () => {
    expect(addedNodeRecords(added({ id: "macro-1", label: undefined, value: undefined }), records(), "touch")?.macros?.["macro-1"]).toEqual({
      label: "",
      value: 0.5,
      theme: "ocean",
      showModArcs: false,
      isMidiLearning: true,
    });
    expect(addedNodeRecords(added(), records(), "touch")?.macros?.["macro-2"]).toEqual({
      label: "Sweep",
      value: 0.25,
      theme: "ocean",
      isMapping: false,
      automationMode: "touch",
    });
  });

  it("adds link, LFO (with its name and theme) and knob records only for ids it does not hold", () => {
    // A new link starts at half depth, unlike a link a document brings without a depth.
    expect(addedNodeRecords(added({ id: "control-1", type: "control" }), records(), undefined)?.controls?.["control-1"]).toMatchObject({
      modDepth: 0.5,
      rangeMax: 1,
      theme: "ocean",
    });
    const lfo = addedNodeRecords(added({ id: "lfo-1", type: "lfoDrawer" }), records(), "latch")?.lfos?.["lfo-1"];
    expect([lfo?.label, lfo?.theme, lfo?.freeRate, lfo?.automationMode, lfo?.presets, lfo?.nodeMode, lfo?.rate]).toEqual([
      "Sweep",
      "ocean",
      0.25,
      "latch",
      emptyPresetBank(),
      "LFO",
      "Bar",
    ]);
    expect(addedNodeRecords(added({ id: "knob-2", type: "knob", value: undefined }), records(), undefined)?.knobs?.["knob-2"]).toEqual({
      label: "Sweep",
      value: 0,
      theme: "ocean",
      showModArcs: true,
    });
    expect(addedNodeRecords(added({ id: "knob-1", type: "knob" }), records(), undefined)).toBeNull();
    expect(addedNodeRecords(added({ id: "x-1", type: undefined }), records(), undefined)).toBeNull();
  });
});
