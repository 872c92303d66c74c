import { describe, expect, it } from "vitest";
import { nodeView, nodesForSlot, visibleEdges, type EdgeViewOptions } from "./graphView";
import { flowHighlight, alreadyConnected } from "./flow";
import { comment, edge, node } from "../../tests/support/canvasNodes";

describe("the active slot's nodes", () => {
  const nodes = [
    node("macro-a", "macro", 0, 0, { data: { slotId: "slot-a" } }),
    node("macro-b", "macro", 0, 0, { data: { slotId: "slot-b" } }),
    node("knob-none", "knob", 0, 0, { data: { slotId: "" } }),
    node("knob-added", "knob", 0, 0, { data: { slotId: undefined } }),
  ];
  it.each([
    ["slot-a", ["macro-a", "knob-none", "knob-added"]],
    ["slot-b", ["macro-b", "knob-none", "knob-added"]],
    ["slot-c", ["knob-none", "knob-added"]],
    [null, ["macro-a", "macro-b", "knob-none", "knob-added"]],
    ["", ["macro-a", "macro-b", "knob-none", "knob-added"]],
  ])("with %j active shows %j", (active, shown) => {
    expect(nodesForSlot(nodes, active).map((n) => n.id)).toEqual(shown);
  });
});

describe("the edges drawn", () => {
  const options = (over: Partial<EdgeViewOptions> = {}): EdgeViewOptions => ({
    shown: new Set(["macro-1", "control-1", "knob-1", "control-2", "knob-2"]),
    slotActive: true,
    parentOf: new Map([
      ["control-2", "comment-c"],
      ["knob-2", "comment-c"],
      ["control-1", "comment-o"],
      ["knob-1", "comment-o"],
    ]),
    collapsedComments: new Set(["comment-c"]),
    edgesOnTop: false,
    flowingEdgeIds: new Set(),
    ...over,
  });
  const edges = [
    edge("macro-1", "control-1"),
    edge("control-1", "knob-1"),
    edge("control-1", "knob-other-slot"),
    edge("control-2", "knob-2"),
    edge("macro-1", "control-2"),
  ];

  it("leave out edges to hidden nodes and edges inside one collapsed comment, and keep one leaving it", () => {
    expect(visibleEdges(edges, options()).map((e) => e.id)).toEqual([
      "edge-macro-1-control-1",
      "edge-control-1-knob-1",
      "edge-macro-1-control-2",
    ]);
    expect(visibleEdges(edges, options({ slotActive: false })).map((e) => e.id)).toContain("edge-control-1-knob-other-slot");
  });

  it("go on top and flow as the store says, and keep their identity otherwise", () => {
    const [plain] = visibleEdges(edges, options());
    expect(plain).toBe(edges[0]);
    const [top, flowing] = visibleEdges(edges, options({ edgesOnTop: true, flowingEdgeIds: new Set(["edge-control-1-knob-1"]) }));
    expect([top.zIndex, top.className]).toEqual([9999, undefined]);
    expect([flowing.zIndex, flowing.className]).toEqual([9999, "edge-flowing"]);
  });
});

describe("how a node is drawn", () => {
  const flowing = new Set(["macro-1", "comment-1"]);
  it.each([
    ["a selected node", node("knob-1", "knob", 0, 0, { selected: true }), 1000, "theme-cyberpunk"],
    ["a selected comment", comment("comment-1", 0, 0, 300, 200, { selected: true }), 1000, "comment-node"],
    ["a comment, flowing or not", comment("comment-1", 0, 0, 300, 200, { zIndex: undefined }), -1, "comment-node"],
    ["a hidden node", node("knob-1", "knob", 0, 0, { zIndex: -2 }), -2, "theme-cyberpunk"],
    ["a flowing node", node("macro-1", "macro", 0, 0), undefined, "theme-cyberpunk node-flowing"],
  ])("%s", (_name, given, zIndex, className) => {
    const drawn = nodeView(given as never, flowing) as { zIndex?: number; className?: string };
    expect([drawn.zIndex, drawn.className]).toEqual([zIndex, className]);
  });

  it("is the node itself when nothing changes", () => {
    const plain = node("knob-1", "knob", 0, 0);
    expect(nodeView(plain as never, flowing)).toBe(plain);
    const stale = { ...plain, className: "theme-cyberpunk node-flowing" };
    expect((nodeView(stale as never, new Set()) as { className: string }).className).toBe("theme-cyberpunk");
  });
});

describe("walking the edges", () => {
  const graph = [
    edge("macro-1", "control-1"),
    edge("control-1", "knob-1"),
    edge("control-1", "lfo-1"),
    edge("lfo-1", "control-2"),
    edge("control-2", "macro-1"),
    edge("macro-9", "control-9"),
  ];
  it.each([
    ["a knob", ["knob-1"], [], ["knob-1"]],
    [
      "a macro in a cycle",
      ["macro-1"],
      ["edge-macro-1-control-1", "edge-control-1-knob-1", "edge-control-1-lfo-1", "edge-lfo-1-control-2", "edge-control-2-macro-1"],
      ["macro-1", "control-1", "knob-1", "lfo-1", "control-2"],
    ],
    ["two starts", ["macro-9", "knob-1"], ["edge-macro-9-control-9"], ["macro-9", "knob-1", "control-9"]],
    ["nothing", [], [], []],
  ])("from %s", (_name, start, edgeIds, nodeIds) => {
    const { edgeIds: e, nodeIds: n } = flowHighlight(start, graph);
    expect([[...e].sort(), [...n].sort()]).toEqual([[...edgeIds].sort(), [...nodeIds].sort()]);
  });

  it("finds the nodes already linked to a drag's start: both ways from a source handle, upstream from a target handle", () => {
    const chain = [edge("macro-0", "macro-1"), edge("macro-1", "control-1"), edge("control-1", "knob-1")];
    expect([...alreadyConnected("macro-1", "source", chain)].sort()).toEqual(["control-1", "knob-1", "macro-0"]);
    expect([...alreadyConnected("knob-1", "target", chain)].sort()).toEqual(["control-1", "macro-0", "macro-1"]);
    expect([...alreadyConnected("macro-1", "source", graph)]).toContain("macro-1");
  });
});
