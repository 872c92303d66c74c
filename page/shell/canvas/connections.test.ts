import { describe, expect, it } from "vitest";
import {
  VIRTUAL_KNOB_ID,
  VIRTUAL_LFO_ID,
  VIRTUAL_MACRO_ID,
  connectionLineColor,
  edgesAtHandle,
  isValidConnection,
  lastTouchedName,
  macroPlacement,
  occupiedCells,
  placeholdersFor,
  routeConnection,
} from "./connections";
import { comment, edge, node } from "../../tests/support/canvasNodes";

const TYPES = ["macro", "lfoDrawer", "control", "knob", "comment"] as const;
const nodes = TYPES.flatMap((type) => [node(`${type}-1`, type, 0, 0), node(`${type}-2`, type, 0, 0)]);

describe("which ends may be linked", () => {
  // Rows: source type; columns: target type (macro, lfoDrawer, control, knob, comment).
  const matrix: Record<(typeof TYPES)[number], boolean[]> = {
    macro: [true, true, true, true, false],
    lfoDrawer: [true, true, true, true, false],
    control: [true, true, false, true, false],
    knob: [false, false, false, false, false],
    comment: [false, false, false, false, false],
  };
  it.each(TYPES)("from a %s", (source) => {
    const valid = TYPES.map((target) => isValidConnection({ source: `${source}-1`, target: `${target}-2` }, nodes));
    expect(valid).toEqual(matrix[source]);
  });

  it("refuses a node linked to itself or a node the canvas lacks, and takes anything at a placeholder", () => {
    expect(isValidConnection({ source: "macro-1", target: "macro-1" }, nodes)).toBe(false);
    expect(isValidConnection({ source: "macro-1", target: "knob-gone" }, nodes)).toBe(false);
    expect(isValidConnection({ source: VIRTUAL_MACRO_ID, target: "knob-1" }, nodes)).toBe(true);
    expect(isValidConnection({ source: "knob-1", target: VIRTUAL_KNOB_ID }, nodes)).toBe(true);
  });

  it.each([
    ["macro", "source", "#0088ff"],
    ["lfoDrawer", "source", "#0088ff"],
    ["knob", "target", "#ff0055"],
    ["control", "source", "#ff0055"],
    ["control", "target", "#0088ff"],
  ] as const)("draws the line from a %s's %s handle in %s", (type, handle, colour) => {
    expect(connectionLineColor(type, handle)).toBe(colour);
  });
});

describe("placing the placeholders", () => {
  it("marks the cells each node covers: its width from its row, its height down the rows it reaches", () => {
    const cells = occupiedCells([
      node("knob-1", "knob", 190, 310, { measured: { width: 170, height: 80 } }),
      node("lfo-1", "lfoDrawer", 0, 590, { measured: { width: 566, height: 168 } }),
      comment("comment-1", 1000, 0, 500, 300, { width: 500, height: 300 }),
      node("macro-1", "macro", 210, 110, { parentId: "comment-1", measured: { width: 176, height: 176 } }),
      node("control-1", "control", -101, 0),
    ]);
    expect([...cells].sort()).toEqual(
      [
        ["200,200", "200,400"],
        ["0,400", "200,400", "400,400", "0,600", "200,600", "400,600"],
        ["1000,0", "1200,0", "1400,0"],
        ["1200,0", "1200,200"],
        ["-200,0"],
      ]
        .flat()
        .filter((cell, i, all) => all.indexOf(cell) === i)
        .sort(),
    );
  });

  // An LFO editor 571 px wide at x 600; the knob's macro goes two columns left
  // of the knob, at x 600, from the knob's row down past what is taken.
  it.each([
    ["collapsed", 0, 40, 200],
    ["open", 0, 168, 200],
    ["open, off the grid", 90, 168, 400],
    ["open and enlarged", 0, 330, 400],
    ["above the knob's row, reaching into it", -150, 168, 200],
  ])("keeps the macro clear of an LFO editor %s", (_what, y, height, macroY) => {
    const knob = node("knob-1", "knob", 1000, 0, { measured: { width: 176, height: 176 } });
    const lfo = node("lfo-1", "lfoDrawer", 600, y, { measured: { width: 571, height } });
    const [macro] = placeholdersFor(knob, "target", [knob, lfo], null);
    expect(macro.position).toEqual({ x: 600, y: macroY });
  });

  it("puts the macro two columns left and below occupied cells, the LFO a row below and two further left", () => {
    const knob = node("knob-1", "knob", 1010, 190);
    const busy = [knob, node("macro-a", "macro", 600, 200), node("macro-b", "macro", 590, 410)];
    expect(macroPlacement({ x: 1010, y: 190 }, occupiedCells(busy))).toEqual({ x: 600, y: 600 });
    const [macro, lfo] = placeholdersFor(knob, "target", busy, null);
    expect([macro.id, macro.type, macro.position, macro.selectable, macro.draggable]).toEqual([
      VIRTUAL_MACRO_ID,
      "macro",
      { x: 600, y: 600 },
      false,
      false,
    ]);
    expect([lfo.id, lfo.type, lfo.position, lfo.data.__virtual]).toEqual([VIRTUAL_LFO_ID, "lfoDrawer", { x: 200, y: 800 }, true]);
    expect(lfo.data.anchors).toHaveLength(5);
  });

  it("puts the knob two columns right of a macro or link, four of an LFO, only with a last touched parameter", () => {
    const nodes = [node("macro-1", "macro", 0, 0), node("lfo-1", "lfoDrawer", 0, 400), node("knob-x", "knob", 400, 0)];
    expect(placeholdersFor(nodes[0], "source", nodes, "Cutoff").map((p) => [p.id, p.position, p.data.paramId])).toEqual([
      [VIRTUAL_KNOB_ID, { x: 400, y: 200 }, VIRTUAL_KNOB_ID],
    ]);
    expect(placeholdersFor(nodes[1], "source", nodes, "Cutoff")[0].position).toEqual({ x: 800, y: 400 });
    expect(placeholdersFor(nodes[0], "source", nodes, null)).toEqual([]);
    expect(placeholdersFor(nodes[0], "target", nodes, "Cutoff")).toEqual([]);
    expect(placeholdersFor(nodes[2], "source", nodes, "Cutoff")).toEqual([]);
  });

  it.each([
    ["Cutoff", "Cutoff"],
    ["None", null],
    ["   ", null],
    [undefined, null],
  ])("reads the last touched name %j as %j", (given, name) => {
    expect(lastTouchedName(given)).toBe(name);
  });
});

describe("the event a finished connection becomes", () => {
  const canvas = [
    ...nodes,
    node(VIRTUAL_MACRO_ID, "macro", 600.4, 199.6),
    node(VIRTUAL_LFO_ID, "lfoDrawer", 200, 400),
    node(VIRTUAL_KNOB_ID, "knob", 400, 0),
  ];
  it.each([
    [
      "a macro placeholder to a knob's input",
      { source: VIRTUAL_MACRO_ID, target: "knob-1", sourceHandle: "output", targetHandle: "input" },
      { name: "ADD_MACRO_AND_CONNECT", payload: { x: 600, y: 200, targetId: "knob-1", targetHandle: "input" } },
    ],
    [
      "an LFO placeholder to a link without a target handle",
      { source: VIRTUAL_LFO_ID, target: "control-1", targetHandle: null },
      { name: "ADD_LFO_AND_CONNECT", payload: { x: 200, y: 400, targetId: "control-1" } },
    ],
    [
      "a macro to the knob placeholder",
      { source: "macro-1", target: VIRTUAL_KNOB_ID, targetHandle: "input" },
      { name: "ADD_LAST_TOUCHED_AND_CONNECT", payload: { x: 400, y: 0, sourceId: "macro-1" } },
    ],
    [
      "a link to the knob placeholder",
      { source: "control-1", target: VIRTUAL_KNOB_ID, targetHandle: "input" },
      { name: "ADD_LAST_TOUCHED_AND_CONNECT_CONTROL", payload: { x: 400, y: 0, controlId: "control-1" } },
    ],
    [
      "a macro to a link",
      { source: "macro-1", target: "control-1", targetHandle: "input" },
      { name: "UPDATE_MOD_CONNECTION", payload: { type: "control", macroId: "macro-1", controlId: "control-1", targetHandle: "input" } },
    ],
    [
      "an LFO to a knob",
      { source: "lfoDrawer-1", target: "knob-1", targetHandle: "input" },
      { name: "DIRECT_KNOB_CONNECTION", payload: { sourceId: "lfoDrawer-1", targetId: "knob-1", targetHandle: "input" } },
    ],
    [
      "a macro to an LFO's morph input",
      { source: "macro-1", target: "lfoDrawer-1", targetHandle: "morph" },
      { name: "DIRECT_KNOB_CONNECTION", payload: { sourceId: "macro-1", targetId: "lfoDrawer-1", targetHandle: "morph" } },
    ],
    [
      "a link to a macro",
      { source: "control-1", target: "macro-2", targetHandle: "input" },
      { name: "UPDATE_KNOB_CONNECTION", payload: { type: "knob", controlId: "control-1", knobId: "macro-2", targetHandle: "input" } },
    ],
  ])("%s", (_name, connection, event) => {
    expect(routeConnection(connection, canvas)).toEqual({ kind: "event", event });
  });

  it("sends nothing for a placeholder that is gone, and reports ends the canvas lacks", () => {
    expect(routeConnection({ source: VIRTUAL_MACRO_ID, target: "knob-1" }, nodes)).toEqual({ kind: "none" });
    expect(routeConnection({ source: "macro-1", target: "knob-gone" }, nodes)).toEqual({ kind: "missing" });
  });
});

describe("the edges at a handle", () => {
  const edges = [
    edge("lfo-1", "macro-1"),
    edge("macro-1", "control-1"),
    edge("macro-1", "control-2"),
    edge("control-9", "lfo-1", "morph"),
    edge("control-8", "lfo-1"),
  ];
  it.each([
    ["macro-1", "source", "output", ["edge-macro-1-control-1", "edge-macro-1-control-2"]],
    ["macro-1", "target", "input", ["edge-lfo-1-macro-1"]],
    ["lfo-1", "target", "morph", ["edge-control-9-lfo-1-morph"]],
    ["lfo-1", "target", null, ["edge-control-9-lfo-1-morph", "edge-control-8-lfo-1"]],
  ] as const)("of %s, %s side, handle %s", (nodeId, side, handleId, ids) => {
    expect(edgesAtHandle(edges, nodeId, side, handleId).map((e) => e.id)).toEqual(ids);
  });
});
