// Walks along the edges: the flow highlight (everything downstream of a set
// of nodes) and the nodes already linked to the node a connection drag starts
// from. Breadth-first, each node visited once, so cycles end.

type Link = { id: string; source: string; target: string };

export type FlowHighlight = { edgeIds: Set<string>; nodeIds: Set<string> };

/**
 * From the start nodes along edges from source to target: every edge leaving
 * a reached node and every reached node, the start nodes included.
 */
export function flowHighlight(startIds: Iterable<string>, edges: readonly Link[]): FlowHighlight {
  const nodeIds = new Set<string>(startIds);
  const edgeIds = new Set<string>();
  const queue = [...nodeIds];
  for (let i = 0; i < queue.length; i++) {
    const id = queue[i];
    for (const edge of edges) {
      if (edge.source !== id) continue;
      edgeIds.add(edge.id);
      if (!nodeIds.has(edge.target)) {
        nodeIds.add(edge.target);
        queue.push(edge.target);
      }
    }
  }
  return { edgeIds, nodeIds };
}

/** Nodes reachable from the start, downstream or upstream; the start only when a cycle leads back. */
export function reachable(startId: string, edges: readonly Link[], direction: "down" | "up"): Set<string> {
  const seen = new Set<string>();
  const queue = [startId];
  for (let i = 0; i < queue.length; i++) {
    const id = queue[i];
    for (const edge of edges) {
      const [from, to] = direction === "down" ? [edge.source, edge.target] : [edge.target, edge.source];
      if (from !== id || seen.has(to)) continue;
      seen.add(to);
      queue.push(to);
    }
  }
  return seen;
}

/**
 * The nodes that must not glow as ends of a connection dragged from a node:
 * from a source handle everything linked downstream and upstream, from a
 * target handle everything upstream.
 */
export function alreadyConnected(nodeId: string, handleType: "source" | "target", edges: readonly Link[]): Set<string> {
  const up = reachable(nodeId, edges, "up");
  if (handleType === "target") return up;
  for (const id of reachable(nodeId, edges, "down")) up.add(id);
  return up;
}
