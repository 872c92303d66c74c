// What the canvas hands to the graph library: the nodes of the active slot,
// the edges between shown nodes, and the stacking and highlight marks that
// follow the selection and the flow highlight. Pure; nodes and edges that need
// no change keep their identity, so the library re-measures nothing.
import type { CanvasNode } from "./geometry";

export type CanvasEdge = {
  id: string;
  source: string;
  target: string;
  sourceHandle?: string | null;
  targetHandle?: string | null;
  zIndex?: number;
  className?: string;
  [field: string]: unknown;
};

/** The id of the first comment of `after` that `before` does not hold; null for none. */
export function newCommentIn(before: readonly CanvasNode[], after: readonly CanvasNode[]): string | null {
  const known = new Set(before.filter((node) => node.type === "comment").map((node) => node.id));
  return after.find((node) => node.type === "comment" && !known.has(node.id))?.id ?? null;
}

function slotOf(node: CanvasNode): string {
  const slot = node.data?.slotId;
  return typeof slot === "string" ? slot : "";
}

/** Nodes without a slot show in every slot; all nodes show while no slot is active. */
export function nodesForSlot<N extends CanvasNode>(nodes: readonly N[], activeSlotId: string | null | undefined): N[] {
  if (!activeSlotId) return [...nodes];
  return nodes.filter((node) => {
    const slot = slotOf(node);
    return slot === "" || slot === activeSlotId;
  });
}

export interface EdgeViewOptions {
  /** Ids of the nodes on the canvas. */
  shown: ReadonlySet<string>;
  /** Whether a slot is active: then both ends of an edge must be shown. */
  slotActive: boolean;
  /** Parent comment of each node, for the nodes that have one. */
  parentOf: ReadonlyMap<string, string>;
  /** Ids of the collapsed comments. */
  collapsedComments: ReadonlySet<string>;
  edgesOnTop: boolean;
  flowingEdgeIds: ReadonlySet<string>;
}

function decorateEdge<E extends CanvasEdge>(edge: E, onTop: boolean, flowing: boolean): E {
  const zIndex = onTop ? 9999 : undefined;
  const className = flowing ? "edge-flowing" : undefined;
  if (edge.zIndex === zIndex && edge.className === className) return edge;
  const next = { ...edge };
  if (zIndex === undefined) delete next.zIndex;
  else next.zIndex = zIndex;
  if (className === undefined) delete next.className;
  else next.className = className;
  return next;
}

/**
 * The edges to draw: with a slot active only those whose ends are both shown,
 * and never those whose ends sit in the same collapsed comment.
 */
export function visibleEdges<E extends CanvasEdge>(edges: readonly E[], options: EdgeViewOptions): E[] {
  const result: E[] = [];
  for (const edge of edges) {
    if (options.slotActive && !(options.shown.has(edge.source) && options.shown.has(edge.target))) continue;
    const parent = options.parentOf.get(edge.source);
    if (parent && parent === options.parentOf.get(edge.target) && options.collapsedComments.has(parent)) continue;
    result.push(decorateEdge(edge, options.edgesOnTop, options.flowingEdgeIds.has(edge.id)));
  }
  return result;
}

/**
 * A node as the canvas draws it. Stacking follows the selection: selected
 * nodes 1000, comments -1, any other node its own level (none, or -2 for
 * nodes the document hides). Nodes in the flow highlight carry the class
 * "node-flowing"; comment boxes never glow.
 */
export function nodeView<N extends CanvasNode & { zIndex?: number; className?: string }>(
  node: N,
  flowingNodeIds: ReadonlySet<string>,
): N {
  const zIndex = node.selected ? 1000 : node.type === "comment" ? -1 : node.zIndex;
  const classes = (node.className ?? "").split(" ").filter((c) => c !== "" && c !== "node-flowing");
  if (flowingNodeIds.has(node.id) && node.type !== "comment") classes.push("node-flowing");
  const className = classes.length > 0 ? classes.join(" ") : node.className === undefined ? undefined : "";
  if (zIndex === node.zIndex && className === node.className) return node;
  return { ...node, zIndex, className };
}
