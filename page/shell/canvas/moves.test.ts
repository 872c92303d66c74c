import { describe, expect, it } from "vitest";
import { footprintAt, rectsOverlap, snapDown, snapNearest } from "./geometry";
import { applyPlacements, beginDrag, endDrag, positionReply, type DragOutcome } from "./moves";
import { comment, node, type TestNode } from "../../tests/support/canvasNodes";

const G = 200;

describe("the grid", () => {
  it.each([
    [215, 200, 200, 200],
    [390, 200, 200, 400],
    [-30, 200, -200, 0],
    [-130, 200, -200, -200],
    [99, 200, 0, 0],
    [100, 200, 0, 200],
    [217, 10, 210, 220],
    [-3, 10, -10, 0],
  ])("puts %d on the %d grid at %d floored and %d nearest", (v, g, down, nearest) => {
    expect([snapDown(v, g), snapNearest(v, g)]).toEqual([down, nearest]);
  });

  it("counts touching footprints as apart, and LFO and envelope nodes three cells wide", () => {
    expect(rectsOverlap(footprintAt("knob-1", { x: 0, y: 0 }, G), footprintAt("knob-2", { x: 200, y: 0 }, G))).toBe(false);
    expect(rectsOverlap(footprintAt("lfo-1", { x: 0, y: 0 }, G), footprintAt("knob-2", { x: 400, y: 0 }, G))).toBe(true);
    expect(footprintAt("LFO-2", { x: 0, y: 0 }, 10)).toEqual({ x: 0, y: 0, width: 600, height: 10 });
  });
});

/** A drag from `from` to `to` (canvas points), the dragged nodes moved freely as the graph library does. */
function dragOf(nodes: TestNode[], draggedId: string, from: { x: number; y: number }, to: { x: number; y: number }, g = G) {
  const state = beginDrag(nodes, draggedId, from);
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  const moving = new Set(nodes.filter((n) => n.selected || n.id === draggedId).map((n) => n.id));
  const dropped = nodes.map((n) =>
    moving.has(n.id) && !(n.parentId && moving.has(n.parentId)) ? { ...n, position: { x: n.position.x + dx, y: n.position.y + dy } } : n,
  );
  const outcome = endDrag(dropped, state, draggedId, to, g);
  return { state, outcome, after: applyPlacements(dropped, outcome.placements) };
}

const where = (nodes: TestNode[], id: string) => {
  const n = nodes.find((x) => x.id === id)!;
  return [n.position.x, n.position.y, n.parentId ?? null];
};
const names = (outcome: DragOutcome) => outcome.events.map((e) => e.name);

describe("starting a drag", () => {
  const nodes = [
    node("knob-1", "knob", 0, 0, { selected: true, measured: { width: 170, height: 170 } }),
    node("knob-2", "knob", 100, 100, { selected: true, measured: { width: 170, height: 170 } }),
    node("knob-3", "knob", 400, 400),
  ];
  it.each([
    ["the selected node whose centre is nearest to the pointer", { x: 150, y: 150 }, "knob-1", "knob-2"],
    ["the dragged node when no selected node is under the pointer", { x: 450, y: 450 }, "knob-3", "knob-3"],
  ])("leads with %s", (_name, pointer, dragged, leader) => {
    const state = beginDrag(nodes, dragged, pointer);
    expect(state.leaderId).toBe(leader);
    const start = nodes.find((n) => n.id === leader)!.position;
    expect(state.grab).toEqual({ x: pointer.x - start.x, y: pointer.y - start.y });
    expect([...state.start.keys()]).toEqual(dragged === "knob-3" ? ["knob-1", "knob-2", "knob-3"] : ["knob-1", "knob-2"]);
  });
});

describe("dropping a drag", () => {
  it("puts the leader where the pointer and the grab point say, and moves the others by its grid step", () => {
    const nodes = [
      node("knob-1", "knob", 1000, 200, { selected: true }),
      node("macro-2", "macro", 400, 600, { selected: true }),
      node("control-3", "control", 130, 410, { selected: true }),
    ];
    const { outcome, after } = dragOf(nodes, "knob-1", { x: 1030, y: 220 }, { x: 430, y: 250 });
    expect(outcome.events).toEqual([
      {
        name: "NODE_POSITION_CHANGED",
        payload: {
          leaderId: "knob-1",
          leaderX: 400,
          leaderY: 200,
          gridDeltaX: -600,
          gridDeltaY: 0,
          nodes: ["knob-1", "macro-2", "control-3"],
          parentChanges: [],
        },
      },
    ]);
    expect([where(after, "knob-1"), where(after, "macro-2"), where(after, "control-3")]).toEqual([
      [400, 200, null],
      [-200, 600, null],
      [-400, 400, null],
    ]);
  });

  it("puts everything back and sends nothing when a dropped node would cover one that stays", () => {
    const nodes = [
      node("knob-1", "knob", 0, 0, { selected: true }),
      node("knob-2", "knob", 0, 400, { selected: true }),
      node("lfo-9", "lfoDrawer", 600, 600),
    ];
    const { outcome, after } = dragOf(nodes, "knob-1", { x: 10, y: 10 }, { x: 1010, y: 210 });
    expect(outcome.events).toEqual([]);
    expect([where(after, "knob-1"), where(after, "knob-2")]).toEqual([
      [0, 0, null],
      [0, 400, null],
    ]);
  });

  // The comment holds a selected member that moves along and keeps its place in it.
  const intoComment = (obstacle?: TestNode) => [
    comment("comment-c", 0, 0, 800, 400),
    node("macro-2", "macro", 600, 0, { parentId: "comment-c", selected: true }),
    ...(obstacle ? [obstacle] : []),
    node("knob-1", "knob", 1000, 200, { selected: true }),
  ];

  it("takes a node dropped into a comment in at its place there, and reports the others' move apart", () => {
    const { outcome, after } = dragOf(intoComment(), "knob-1", { x: 1030, y: 230 }, { x: 630, y: 250 });
    expect(outcome.events).toEqual([
      {
        name: "NODE_POSITION_CHANGED",
        payload: { leaderId: "knob-1", leaderX: 600, leaderY: 200, gridDeltaX: -400, gridDeltaY: 0, nodes: ["macro-2"], parentChanges: [] },
      },
      { name: "NODE_PARENT_CHANGED_BATCH", payload: { nodes: [{ nodeId: "knob-1", parentComment: "comment-c", x: 600, y: 200 }] } },
    ]);
    expect(outcome.skip).toEqual(["knob-1"]);
    expect([where(after, "knob-1"), where(after, "macro-2")]).toEqual([
      [600, 200, "comment-c"],
      [200, 0, "comment-c"],
    ]);
  });

  it("lets a node dropped across a comment's lower edge leave its own comment instead, where it was dropped", () => {
    const nodes = [
      comment("comment-c", 0, 0, 800, 350),
      comment("comment-b", 1000, 0, 600, 400),
      node("knob-1", "knob", 200, 0, { parentId: "comment-b", selected: true }),
    ];
    const { outcome, after } = dragOf(nodes, "knob-1", { x: 1220, y: 10 }, { x: 330, y: 300 });
    expect(outcome.events).toEqual([
      { name: "NODE_PARENT_CHANGED_BATCH", payload: { nodes: [{ nodeId: "knob-1", parentComment: "", x: 200, y: 200 }] } },
    ]);
    expect(where(after, "knob-1")).toEqual([200, 200, null]);
  });

  it.each([
    ["a member of that comment", node("macro-1", "macro", 600, 200, { parentId: "comment-c" })],
    ["a free node under its place", node("macro-1", "macro", 600, 200)],
  ])("puts a node entering a comment back when it would cover %s, after reporting the others", (_name, obstacle) => {
    const { outcome, after } = dragOf(intoComment(obstacle), "knob-1", { x: 1030, y: 230 }, { x: 630, y: 250 });
    expect(names(outcome)).toEqual(["NODE_POSITION_CHANGED"]);
    expect(outcome.skip).toEqual([]);
    expect([where(after, "knob-1"), where(after, "macro-2")]).toEqual([
      [1000, 200, null],
      [600, 0, "comment-c"],
    ]);
  });

  it("moves every selected node into the drop comment, each where it was dropped, and out again where it does not fit", () => {
    const nodes = [comment("comment-c", 0, 0, 800, 400), node("knob-1", "knob", 1000, 200, { selected: true }), node("knob-2", "knob", 1000, 400, { selected: true })];
    const { outcome, after } = dragOf(nodes, "knob-1", { x: 1030, y: 230 }, { x: 630, y: 250 });
    expect(outcome.events).toEqual([
      {
        name: "NODE_PARENT_CHANGED_BATCH",
        payload: {
          nodes: [
            { nodeId: "knob-1", parentComment: "comment-c", x: 600, y: 200 },
            { nodeId: "knob-2", parentComment: "", x: 600, y: 400 },
          ],
        },
      },
    ]);
    expect([where(after, "knob-1"), where(after, "knob-2")]).toEqual([
      [600, 200, "comment-c"],
      [600, 400, null],
    ]);
  });

  it("takes in the free nodes a dragged comment lands wholly over, and refuses the drag when one would cover a member", () => {
    const nodes = (knobX: number) => [
      comment("comment-c", 0, 0, 600, 400, { selected: true }),
      node("macro-1", "macro", 0, 200, { parentId: "comment-c" }),
      node(`knob-1`, "knob", knobX, 200),
      node("knob-2", "knob", 1500, 300),
    ];
    const taken = dragOf(nodes(1200), "comment-c", { x: 50, y: 20 }, { x: 1050, y: 20 });
    expect(taken.outcome.events).toEqual([
      {
        name: "NODE_POSITION_CHANGED",
        payload: {
          leaderId: "comment-c",
          leaderX: 1000,
          leaderY: 0,
          gridDeltaX: 1000,
          gridDeltaY: 0,
          nodes: ["comment-c"],
          parentChanges: [{ nodeId: "knob-1", parentComment: "comment-c", x: 200, y: 200 }],
        },
      },
    ]);
    expect([where(taken.after, "comment-c"), where(taken.after, "macro-1"), where(taken.after, "knob-1"), where(taken.after, "knob-2")]).toEqual([
      [1000, 0, null],
      [0, 200, "comment-c"],
      [200, 200, "comment-c"],
      [1500, 300, null],
    ]);

    const refused = dragOf(nodes(1000), "comment-c", { x: 50, y: 20 }, { x: 1050, y: 20 });
    expect(refused.outcome.events).toEqual([]);
    expect(where(refused.after, "comment-c")).toEqual([0, 0, null]);
  });

  it("moves a node inside its comment's frame when it stays there", () => {
    const nodes = [comment("comment-c", 1000, 1000, 800, 600), node("knob-1", "knob", 0, 0, { parentId: "comment-c", selected: true })];
    const { outcome, after } = dragOf(nodes, "knob-1", { x: 1010, y: 1010 }, { x: 1410, y: 1210 });
    expect(outcome.events).toEqual([
      {
        name: "NODE_POSITION_CHANGED",
        payload: { leaderId: "knob-1", leaderX: 400, leaderY: 200, gridDeltaX: 400, gridDeltaY: 200, nodes: ["knob-1"], parentChanges: [] },
      },
    ]);
    expect(where(after, "knob-1")).toEqual([400, 200, "comment-c"]);
  });
});

describe("the native reply to a move", () => {
  const nodes = [
    comment("comment-c", 0, 0, 800, 400),
    node("knob-1", "knob", 600, 200, { parentId: "comment-c" }),
    node("macro-1", "macro", 0, 0),
    node("control-1", "control", 200, 0, { parentId: "comment-c" }),
  ];
  const reply = [
    { id: "knob-1", x: 1000, y: 200, parentId: null },
    { id: "macro-1", x: 400, y: 0, parentId: null },
    { id: "control-1", x: 200, y: 0, parentId: null },
    { id: "comment-c", x: 0, y: 0, parentId: null },
    { id: "gone", x: 1, y: 1, parentId: null },
    { id: "macro-1", x: "400" },
    null,
  ];

  it("moves the named nodes, and their comment when it differs, but not the nodes whose membership just changed", () => {
    const placements = positionReply(nodes, reply, new Set(["knob-1"]));
    expect(placements).toEqual([
      { id: "macro-1", position: { x: 400, y: 0 }, parentId: undefined },
      { id: "control-1", position: { x: 200, y: 0 }, parentId: undefined },
    ]);
    const after = applyPlacements(nodes, placements);
    expect(after[1]).toBe(nodes[1]);
    expect(where(after, "control-1")).toEqual([200, 0, null]);
  });

  it("passes over anything that is not a list", () => {
    expect(positionReply(nodes, "[]", new Set())).toEqual([]);
    expect(positionReply(nodes, { id: "macro-1", x: 1, y: 1 }, new Set())).toEqual([]);
  });
});
