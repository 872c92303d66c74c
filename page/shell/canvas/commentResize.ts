// Resizing a comment box: its size while the frame moves, and at the end its
// place on the grid, the members that no longer fit (pushed out and down
// until clear), the free nodes it now covers (taken in), and the report to
// the native side. Pure.
import {
  footprintAt,
  footprintWidth,
  isComment,
  isTopLevel,
  rectContains,
  rectsOverlap,
  snapNearest,
  type CanvasNode,
  type XY,
} from "./geometry";
import type { PageEvent } from "./connections";
import type { MembershipEntry, NodePlacement } from "./moves";

/** Smallest comment frame: 200 × 200 on the 200 grid, 150 × 100 on the 10 grid. */
export function minCommentSize(g: number): { width: number; height: number } {
  return g === 200 ? { width: 200, height: 200 } : { width: 150, height: 100 };
}

/** The size a comment's data takes while its frame is dragged: on the 200 grid the nearest multiple, else exact. */
export function sizeWhileResizing(v: number, g: number): number {
  return g === 200 ? snapNearest(v, 200) : v;
}

export interface ResizeOutcome {
  comment: { position: XY; width: number; height: number };
  placements: NodePlacement[];
  event: PageEvent;
  /** Members pushed out of the comment. */
  pushedOut: string[];
}

/**
 * End of a resize. `startPosition` is the comment's position when the resize
 * began: members were shifted against every move of its left or top edge, so
 * the position the native side holds for a member is its present position
 * plus the way the comment moved.
 */
export function endResize(
  nodes: readonly CanvasNode[],
  commentId: string,
  startPosition: XY,
  g: number,
): ResizeOutcome | null {
  const comment = nodes.find((n) => n.id === commentId);
  if (!comment || !isComment(comment) || comment.data?.collapsed === true) return null;
  const snap = (v: number) => (g === 200 ? snapNearest(v, 200) : v);
  const frameWidth = comment.width ?? comment.measured?.width ?? (Number(comment.data?.width) || 300);
  const frameHeight = comment.height ?? comment.measured?.height ?? (Number(comment.data?.height) || 200);

  // On the 200 grid the frame snaps; members keep their place on the canvas.
  const before = comment.position;
  const cx = snap(before.x);
  const cy = snap(before.y);
  const cw = g === 200 ? Math.max(200, snap(frameWidth)) : frameWidth;
  const ch = g === 200 ? Math.max(200, snap(frameHeight)) : frameHeight;
  const area = { x: cx, y: cy, width: cw, height: ch };
  const moved = { x: before.x - startPosition.x, y: before.y - startPosition.y };

  const placements: NodePlacement[] = [];
  const listed: MembershipEntry[] = [];
  const pushed: { node: CanvasNode; at: XY }[] = [];
  for (const child of nodes) {
    if (child.parentId !== commentId) continue;
    const canvas = { x: child.position.x + before.x, y: child.position.y + before.y };
    const r = { x: snap(canvas.x - cx), y: snap(canvas.y - cy) };
    if (r.x < 0 || r.y < 0 || r.x + footprintWidth(child.id, g) > cw || r.y + g > ch) {
      pushed.push({ node: child, at: { x: snap(canvas.x), y: snap(canvas.y) } });
      continue;
    }
    placements.push({ id: child.id, position: r, parentId: commentId });
    const held = { x: child.position.x + moved.x, y: child.position.y + moved.y };
    if (r.x !== held.x || r.y !== held.y) listed.push({ nodeId: child.id, parentComment: commentId, x: r.x, y: r.y });
  }

  const captured = new Set<string>();
  for (const node of nodes) {
    if (!isTopLevel(node) || isComment(node)) continue;
    if (!rectContains(area, footprintAt(node.id, node.position, g))) continue;
    const r = { x: node.position.x - cx, y: node.position.y - cy };
    captured.add(node.id);
    placements.push({ id: node.id, position: r, parentId: commentId });
    listed.push({ nodeId: node.id, parentComment: commentId, x: r.x, y: r.y });
  }

  // Pushed-out members go down a row at a time while they sit on a free node.
  const free = nodes.filter((n) => isTopLevel(n) && !isComment(n) && !captured.has(n.id));
  for (const { node, at } of pushed) {
    const position = { ...at };
    for (let step = 0; step < 20; step++) {
      const rect = footprintAt(node.id, position, g);
      if (!free.some((f) => rectsOverlap(rect, footprintAt(f.id, f.position, g)))) break;
      position.y += g;
    }
    placements.push({ id: node.id, position });
    listed.push({ nodeId: node.id, parentComment: "", x: position.x, y: position.y });
  }

  return {
    comment: { position: { x: cx, y: cy }, width: cw, height: ch },
    placements,
    event: { name: "COMMENT_RESIZED", payload: { id: commentId, x: cx, y: cy, width: cw, height: ch, nodes: listed } },
    pushedOut: pushed.map((p) => p.node.id),
  };
}

type DimensionChange = { type: string; id?: string; resizing?: boolean; dimensions?: { width: number; height: number } };

/** While a comment's frame is dragged its data size follows the frame (snapped on the 200 grid). */
export function followFrames<N extends CanvasNode>(nodes: readonly N[], changes: readonly DimensionChange[], g: number): N[] {
  const sizes = new Map<string, { width: number; height: number }>();
  for (const change of changes)
    if (change.type === "dimensions" && change.resizing === true && change.id && change.dimensions) sizes.set(change.id, change.dimensions);
  if (sizes.size === 0) return [...nodes];
  return nodes.map((node) => {
    const size = sizes.get(node.id);
    if (!size || !isComment(node)) return node;
    const width = sizeWhileResizing(size.width, g);
    const height = sizeWhileResizing(size.height, g);
    if (node.data?.width === width && node.data?.height === height) return node;
    return { ...node, data: { ...node.data, width, height } };
  });
}
