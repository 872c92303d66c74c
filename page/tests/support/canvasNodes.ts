// Canvas nodes and edges in the shape the editor state document and
// `refreshEdges` give them, for unit and browser tests of the canvas.
//
//   node("knob-1", "knob", 400, 200, { data: { label: "Cutoff" }, parentId: "comment-1", selected: true })
//   comment("comment-1", 0, 0, 800, 400, { data: { collapsed: true } })
//   edge("macro-1", "control-1")          // "output" to "input"; blue into a link node, else red
//   canvasDocument([node(...), ...])      // an editor state document of those nodes, no slot active
//   patchSaveGraph(160)                   // the patch save's measured graph, 160 of its nodes selected

export type TestNode = {
  id: string;
  type: string;
  position: { x: number; y: number };
  data: Record<string, unknown>;
  parentId?: string;
  selected?: boolean;
  width?: number;
  height?: number;
  measured?: { width?: number; height?: number };
  [field: string]: unknown;
};

type Extra = Partial<Omit<TestNode, "data">> & { data?: Record<string, unknown> };

export function node(id: string, type: string, x: number, y: number, extra: Extra = {}): TestNode {
  const { data, ...rest } = extra;
  return {
    id,
    type,
    position: { x, y },
    style: { "--node-theme": "cyberpunk" },
    className: "theme-cyberpunk",
    ...rest,
    data: { label: id, theme: "cyberpunk", slotId: "", ...data },
  };
}

export function comment(id: string, x: number, y: number, width: number, height: number, extra: Extra = {}): TestNode {
  const { data, ...rest } = extra;
  const collapsed = data?.collapsed === true;
  return {
    id,
    type: "comment",
    position: { x, y },
    dragHandle: ".comment-header",
    className: "comment-node",
    selectable: true,
    zIndex: -1,
    style: { width, height: collapsed ? 70 : height },
    ...rest,
    data: { label: "Comment", color: "#888888", theme: "", width, height, collapsed: false, slotId: "", ...data },
  };
}

export type TestEdge = {
  id: string;
  source: string;
  sourceHandle: string;
  target: string;
  targetHandle: string;
  style: { stroke: string; strokeWidth: number };
  zIndex?: number;
  className?: string;
};

export function edge(source: string, target: string, targetHandle = "input"): TestEdge {
  return {
    id: `edge-${source}-${target}${targetHandle === "input" ? "" : `-${targetHandle}`}`,
    source,
    sourceHandle: "output",
    target,
    targetHandle,
    style: { stroke: target.startsWith("control") ? "#0088ff" : "#ff0055", strokeWidth: 2 },
  };
}

/** An editor state document of these nodes and edges, in the theme "cyberpunk", with no slot active and both tables hidden. */
export function canvasDocument(nodes: TestNode[], edges: TestEdge[] = []) {
  return { nodes, edges, modTableRows: [], theme: "cyberpunk", selectedSlotId: "", showSlotTable: false, showModTable: false };
}

/**
 * The graph the patch save is measured on: 400 macros, knobs and LFOs on a
 * wide grid (most out of view), the first `selected` of them selected.
 */
export function patchSaveGraph(selected: number) {
  return canvasDocument(
    Array.from({ length: 400 }, (_, i) =>
      node(`node-${i}`, ["macro", "knob", "lfoDrawer"][i % 3], (i % 20) * 700, Math.floor(i / 20) * 300, {
        data: { label: `Node ${i}` },
        selected: i < selected,
      }),
    ),
  );
}
