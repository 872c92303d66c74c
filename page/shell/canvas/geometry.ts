// Canvas geometry shared by the canvas's gestures: the grid, node footprints
// and sizes, absolute positions and rectangle tests. Pure: everything works on
// the node objects it is given.

export type XY = { x: number; y: number };
export type Rect = { x: number; y: number; width: number; height: number };

/** The fields of a canvas node that the geometry reads (React Flow's node shape). */
export interface CanvasNode {
  id: string;
  type?: string;
  position: XY;
  parentId?: string;
  data: Record<string, unknown>;
  width?: number;
  height?: number;
  measured?: { width?: number; height?: number };
  selected?: boolean;
}

/** The canvas grid: 10 with the setting "smallGrid", else 200. */
export function gridStep(smallGrid: unknown): number {
  return smallGrid === true ? 10 : 200;
}

/** v floored to the grid, as positions are stored. */
export function snapDown(v: number, g: number): number {
  return Math.floor(v / g) * g || 0;
}

/** v rounded to the nearest multiple of the grid. */
export function snapNearest(v: number, g: number): number {
  return Math.round(v / g) * g || 0;
}

/** LFO and envelope nodes are three grid cells of 200 wide; their ids begin "lfo". */
export function isLfoId(id: string): boolean {
  return id.slice(0, 3).toLowerCase() === "lfo";
}

export function isComment(node: { type?: string }): boolean {
  return node.type === "comment";
}

/** Width of a node's footprint: 600 for LFO and envelope nodes, else one grid step. */
export function footprintWidth(id: string, g: number): number {
  return isLfoId(id) ? 600 : g;
}

/** The rectangle a node occupies at a position for overlap and containment tests. */
export function footprintAt(id: string, at: XY, g: number): Rect {
  return { x: at.x, y: at.y, width: footprintWidth(id, g), height: g };
}

/** A comment's size from its data: width 300 and height 200 when absent or 0. */
export function commentSize(node: CanvasNode): { width: number; height: number } {
  const width = Number(node.data?.width) || 300;
  const height = Number(node.data?.height) || 200;
  return { width, height };
}

export function isCollapsedComment(node: CanvasNode): boolean {
  return isComment(node) && node.data?.collapsed === true;
}

/** Overlap: the intersection has a positive width and a positive height. */
export function rectsOverlap(a: Rect, b: Rect): boolean {
  const width = Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x);
  const height = Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y);
  return width > 0 && height > 0;
}

/** Whether inner lies wholly inside outer (edges may touch). */
export function rectContains(outer: Rect, inner: Rect): boolean {
  return (
    inner.x >= outer.x &&
    inner.y >= outer.y &&
    inner.x + inner.width <= outer.x + outer.width &&
    inner.y + inner.height <= outer.y + outer.height
  );
}

export function pointInRect(p: XY, r: Rect): boolean {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

export type NodeIndex<N extends CanvasNode = CanvasNode> = Map<string, N>;

export function indexNodes<N extends CanvasNode>(nodes: readonly N[]): NodeIndex<N> {
  return new Map(nodes.map((node) => [node.id, node]));
}

/** A node's position on the canvas: its own plus its parent comment's. */
export function absolutePosition(node: CanvasNode, byId: NodeIndex): XY {
  const parent = node.parentId ? byId.get(node.parentId) : undefined;
  if (!parent) return { ...node.position };
  return { x: node.position.x + parent.position.x, y: node.position.y + parent.position.y };
}

/** A comment's rectangle on the canvas. */
export function commentRect(comment: CanvasNode, at: XY = comment.position): Rect {
  return { x: at.x, y: at.y, ...commentSize(comment) };
}

type Size = { width: number; height: number };

/** The node's own size, else its measured size, else the fallback. */
export function sizeNodeFirst(node: CanvasNode, fallback: Size): Size {
  return {
    width: node.width ?? node.measured?.width ?? fallback.width,
    height: node.height ?? node.measured?.height ?? fallback.height,
  };
}

/** The node's measured size, else its own size, else the fallback. */
export function sizeMeasuredFirst(node: CanvasNode, fallback: Size): Size {
  return {
    width: node.measured?.width ?? node.width ?? fallback.width,
    height: node.measured?.height ?? node.height ?? fallback.height,
  };
}

/** The smallest rectangle holding all the given ones; null for none. */
export function boundingBox(rects: readonly Rect[]): Rect | null {
  if (rects.length === 0) return null;
  const left = Math.min(...rects.map((r) => r.x));
  const top = Math.min(...rects.map((r) => r.y));
  const right = Math.max(...rects.map((r) => r.x + r.width));
  const bottom = Math.max(...rects.map((r) => r.y + r.height));
  return { x: left, y: top, width: right - left, height: bottom - top };
}

/** Whether a node has no parent comment (an absent and an empty parent are the same). */
export function isTopLevel(node: CanvasNode): boolean {
  return !node.parentId;
}

export function sameParent(a: string | undefined | null, b: string | undefined | null): boolean {
  return (a || undefined) === (b || undefined);
}
