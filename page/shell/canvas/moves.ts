// Dragging nodes and comment boxes: the leader that snaps the group to the
// grid, refusal of drops that make nodes overlap, nodes entering and leaving
// comments, comments capturing the free nodes they are dropped over, and the
// native reply with the positions it settled on. Pure: each step takes the
// canvas's node list and returns where nodes go and which page events to send.
import {
  absolutePosition,
  commentRect,
  commentSize,
  footprintAt,
  indexNodes,
  isCollapsedComment,
  isComment,
  isTopLevel,
  pointInRect,
  rectContains,
  rectsOverlap,
  sameParent,
  sizeNodeFirst,
  snapDown,
  snapNearest,
  type CanvasNode,
  type NodeIndex,
  type XY,
} from "./geometry";
import type { PageEvent } from "./connections";

/** Where a node goes: its position (relative to its parent) and its parent comment, if any. */
export type NodePlacement = { id: string; position: XY; parentId?: string };

/** One entry of the membership lists the native side receives. */
export type MembershipEntry = { nodeId: string; parentComment: string; x: number; y: number };

export interface DragState {
  leaderId: string;
  /** Pointer minus the leader's absolute position at drag start. */
  grab: XY;
  /** The leader's absolute position at drag start. */
  leaderStart: XY;
  /** Position and parent at drag start of every selected node and the dragged one. */
  start: Map<string, { position: XY; parentId?: string }>;
}

export interface DragOutcome {
  placements: NodePlacement[];
  events: PageEvent[];
  /** Nodes whose next entry in the native position reply is to be ignored. */
  skip: string[];
}

/** Applies placements to a node list; untouched nodes keep their identity. */
export function applyPlacements<N extends CanvasNode>(nodes: readonly N[], placements: readonly NodePlacement[]): N[] {
  if (placements.length === 0) return [...nodes];
  const byId = new Map(placements.map((p) => [p.id, p]));
  return nodes.map((node) => {
    const placement = byId.get(node.id);
    if (!placement) return node;
    const next = { ...node, position: { ...placement.position } };
    if (placement.parentId) next.parentId = placement.parentId;
    else delete next.parentId;
    return next;
  });
}

const distance = (a: XY, b: XY) => Math.hypot(a.x - b.x, a.y - b.y);

/**
 * Drag start: the leader is the selected node under the pointer whose centre
 * is nearest to it, else the dragged node.
 */
export function beginDrag(nodes: readonly CanvasNode[], draggedId: string, pointer: XY | null): DragState {
  const byId = indexNodes(nodes);
  let leader = byId.get(draggedId);
  let best = Infinity;
  if (pointer) {
    for (const node of nodes) {
      if (!node.selected) continue;
      const at = absolutePosition(node, byId);
      const size = sizeNodeFirst(node, { width: 100, height: 100 });
      if (!pointInRect(pointer, { ...at, ...size })) continue;
      const d = distance(pointer, { x: at.x + size.width / 2, y: at.y + size.height / 2 });
      if (d < best) {
        best = d;
        leader = node;
      }
    }
  }
  const start = new Map<string, { position: XY; parentId?: string }>();
  for (const node of nodes)
    if (node.selected || node.id === draggedId) start.set(node.id, { position: { ...node.position }, parentId: node.parentId });
  const leaderStart = leader ? absolutePosition(leader, byId) : { x: 0, y: 0 };
  return {
    leaderId: leader?.id ?? draggedId,
    grab: pointer ? { x: pointer.x - leaderStart.x, y: pointer.y - leaderStart.y } : { x: 0, y: 0 },
    leaderStart,
    start,
  };
}

function revertAll(state: DragState): NodePlacement[] {
  return [...state.start].map(([id, start]) => ({ id, position: { ...start.position }, parentId: start.parentId }));
}

const refused = (state: DragState, events: PageEvent[] = []): DragOutcome => ({
  placements: revertAll(state),
  events,
  skip: [],
});

/**
 * Drag stop, with the pointer in canvas coordinates. The nodes are the
 * canvas's list as the drag left it; selected nodes and the dragged one moved.
 */
export function endDrag(
  nodes: readonly CanvasNode[],
  state: DragState,
  draggedId: string,
  pointer: XY | null,
  g: number,
): DragOutcome {
  const byId = indexNodes(nodes);
  const dragged = byId.get(draggedId);
  if (!dragged) return { placements: [], events: [], skip: [] };
  const leader = byId.get(state.leaderId) ?? dragged;

  const moving = nodes.filter((n) => n.selected || n.id === draggedId);
  const movingIds = new Set(moving.map((n) => n.id));
  const movingComments = new Set(moving.filter(isComment).map((n) => n.id));
  const withMovingComment = (n: CanvasNode) => !!n.parentId && movingComments.has(n.parentId);
  const startOf = (n: CanvasNode) => state.start.get(n.id)?.position ?? n.position;

  // The leader's place on the grid and the step every other moving node takes.
  let leaderAbs: XY;
  let delta: XY = { x: 0, y: 0 };
  if (pointer) {
    leaderAbs = {
      x: snapDown(pointer.x, g) - snapDown(state.grab.x, g),
      y: snapDown(pointer.y, g) - snapDown(state.grab.y, g),
    };
    delta = {
      x: (Math.round(leaderAbs.x / g) - Math.round(state.leaderStart.x / g)) * g,
      y: (Math.round(leaderAbs.y / g) - Math.round(state.leaderStart.y / g)) * g,
    };
  } else {
    leaderAbs = { ...state.leaderStart };
  }

  // New positions in each node's own frame, and on the canvas.
  const newPosition = new Map<string, XY>();
  const positionOf = (n: CanvasNode): XY => newPosition.get(n.id) ?? n.position;
  for (const node of moving) {
    if (withMovingComment(node) || node.id === leader.id) continue;
    const s = startOf(node);
    newPosition.set(node.id, { x: snapNearest(s.x + delta.x, g), y: snapNearest(s.y + delta.y, g) });
  }
  const parentAt = (n: CanvasNode): XY => {
    const parent = n.parentId ? byId.get(n.parentId) : undefined;
    return parent ? positionOf(parent) : { x: 0, y: 0 };
  };
  let leaderPosition = leaderAbs;
  if (leader.parentId) {
    const p = parentAt(leader);
    leaderPosition = { x: leaderAbs.x - p.x, y: leaderAbs.y - p.y };
  }
  if (movingIds.has(leader.id) && !withMovingComment(leader)) newPosition.set(leader.id, leaderPosition);
  const newAbs = (n: CanvasNode): XY => {
    const own = positionOf(n);
    const p = parentAt(n);
    return { x: own.x + p.x, y: own.y + p.y };
  };
  const footprint = (n: CanvasNode, at: XY = newAbs(n)) => footprintAt(n.id, at, g);

  // The comment the pointer drops a node into, and the nodes changing comment.
  const draggingComment = isComment(dragged);
  const dropComment =
    !draggingComment && pointer
      ? nodes.find((n) => isComment(n) && !isCollapsedComment(n) && pointInRect(pointer, commentRect(n, newAbs(n))))
      : undefined;
  const changing = draggingComment
    ? []
    : moving.filter((n) => !isComment(n) && !withMovingComment(n) && !sameParent(n.parentId, dropComment?.id));
  const changingIds = new Set(changing.map((n) => n.id));

  // Moving nodes that keep their comment may not land on a node that stays.
  const obstacles = nodes.filter((n) => !movingIds.has(n.id) && !isComment(n));
  for (const node of moving) {
    if (isComment(node) || changingIds.has(node.id)) continue;
    const rect = footprint(node);
    if (obstacles.some((o) => rectsOverlap(rect, footprint(o)))) return refused(state);
  }

  const listed = moving.filter((n) => !withMovingComment(n) && !changingIds.has(n.id));
  const placements: NodePlacement[] = listed.map((n) => ({ id: n.id, position: positionOf(n), parentId: n.parentId }));

  // A comment dropped over free nodes takes them in.
  const parentChanges: MembershipEntry[] = [];
  if (draggingComment && !isCollapsedComment(dragged)) {
    const at = positionOf(dragged);
    const area = commentRect(dragged, at);
    const children = nodes.filter((n) => n.parentId === dragged.id);
    for (const node of nodes) {
      if (!isTopLevel(node) || isComment(node) || !rectContains(area, footprint(node))) continue;
      const abs = newAbs(node);
      const rel = { x: snapDown(abs.x - at.x, g), y: snapDown(abs.y - at.y, g) };
      if (children.some((child) => rectsOverlap(footprintAt(node.id, rel, g), footprint(child, positionOf(child)))))
        return refused(state);
      placements.push({ id: node.id, position: rel, parentId: dragged.id });
      parentChanges.push({ nodeId: node.id, parentComment: dragged.id, x: rel.x, y: rel.y });
    }
  }

  const events: PageEvent[] = [];
  if (listed.length > 0 || parentChanges.length > 0)
    events.push({
      name: "NODE_POSITION_CHANGED",
      payload: {
        leaderId: leader.id,
        leaderX: leaderPosition.x,
        leaderY: leaderPosition.y,
        gridDeltaX: delta.x,
        gridDeltaY: delta.y,
        nodes: listed.map((n) => n.id),
        parentChanges,
      },
    });
  if (draggingComment || changing.length === 0) return { placements, events, skip: [] };

  // Nodes entering the drop comment or leaving theirs, where they were dropped.
  type Change = { node: CanvasNode; into?: CanvasNode; position: XY };
  const changes: Change[] = changing.map((node) => {
    const a = absolutePosition(node, byId);
    if (!dropComment) return { node, position: { x: snapDown(a.x, g), y: snapDown(a.y, g) } };
    const c = newAbs(dropComment);
    const rel = { x: snapDown(a.x - c.x, g), y: snapDown(a.y - c.y, g) };
    if (rel.y + g > commentSize(dropComment).height) return { node, position: { x: c.x + rel.x, y: c.y + rel.y } };
    return { node, into: dropComment, position: rel };
  });

  const staying = nodes.filter((n) => isTopLevel(n) && !isComment(n) && !movingIds.has(n.id));
  for (const change of changes) {
    if (change.into) {
      const c = newAbs(change.into);
      const siblings = nodes.filter((n) => n.parentId === change.into!.id && !changingIds.has(n.id));
      const rel = footprintAt(change.node.id, change.position, g);
      const abs = footprintAt(change.node.id, { x: c.x + change.position.x, y: c.y + change.position.y }, g);
      if (
        siblings.some((s) => rectsOverlap(rel, footprint(s, positionOf(s)))) ||
        staying.some((s) => rectsOverlap(abs, footprint(s)))
      )
        return refused(state, events);
    } else {
      const abs = footprintAt(change.node.id, change.position, g);
      if (staying.some((s) => s.id !== change.node.id && rectsOverlap(abs, footprint(s)))) return refused(state, events);
    }
  }

  for (const change of changes)
    placements.push({ id: change.node.id, position: change.position, parentId: change.into?.id });
  events.push({
    name: "NODE_PARENT_CHANGED_BATCH",
    payload: {
      nodes: changes.map(
        (c): MembershipEntry => ({ nodeId: c.node.id, parentComment: c.into?.id ?? "", x: c.position.x, y: c.position.y }),
      ),
    },
  });
  return { placements, events, skip: changes.map((c) => c.node.id) };
}

/** One entry of "nodesPositionUpdate" as the native side sends it. */
type PositionEntry = { id: string; x: number; y: number; parentId?: string | null };

function isPositionEntry(value: unknown): value is PositionEntry {
  if (typeof value !== "object" || value === null) return false;
  const entry = value as Record<string, unknown>;
  return (
    typeof entry.id === "string" &&
    Number.isFinite(entry.x) &&
    Number.isFinite(entry.y) &&
    (entry.parentId === undefined || entry.parentId === null || typeof entry.parentId === "string")
  );
}

/**
 * The native reply to a move: every named node outside the skip set takes the
 * position the native side settled on, and its comment when that differs.
 * Malformed entries are passed over.
 */
export function positionReply(nodes: readonly CanvasNode[], detail: unknown, skip: ReadonlySet<string>): NodePlacement[] {
  if (!Array.isArray(detail)) return [];
  const byId: NodeIndex = indexNodes(nodes);
  const placements: NodePlacement[] = [];
  for (const entry of detail) {
    if (!isPositionEntry(entry) || skip.has(entry.id)) continue;
    const node = byId.get(entry.id);
    if (!node) continue;
    const parentDiffers = !sameParent(entry.parentId, node.parentId);
    if (!parentDiffers && entry.x === node.position.x && entry.y === node.position.y) continue;
    placements.push({
      id: node.id,
      position: { x: entry.x, y: entry.y },
      parentId: parentDiffers ? entry.parentId || undefined : node.parentId,
    });
  }
  return placements;
}
