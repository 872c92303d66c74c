// The selection and what the canvas's keys and menus make of it: selection
// by kind for the store, the lasso, the comment whose body was pressed, the
// payloads of align and comment requests, and the frame of the patch preview
// image. Pure.
import {
  absolutePosition,
  boundingBox,
  commentSize,
  indexNodes,
  isComment,
  isCollapsedComment,
  rectsOverlap,
  sizeMeasuredFirst,
  sizeNodeFirst,
  type CanvasNode,
  type Rect,
  type XY,
} from "./geometry";
import type { SelectedNodeIds } from "../../core/store/records";

export const COMMENT_HEADER_HEIGHT = 70;

export const selectedNodes = <N extends CanvasNode>(nodes: readonly N[]): N[] => nodes.filter((n) => n.selected === true);

/** Selected nodes by kind; LFO and envelope nodes count as macros. */
export function selectedByKind(nodes: readonly CanvasNode[]): SelectedNodeIds {
  const ids: SelectedNodeIds = { macroIds: [], controlIds: [], knobIds: [] };
  for (const node of selectedNodes(nodes)) {
    if (node.type === "macro" || node.type === "lfoDrawer") ids.macroIds.push(node.id);
    else if (node.type === "control") ids.controlIds.push(node.id);
    else if (node.type === "knob") ids.knobIds.push(node.id);
  }
  return ids;
}

/** The open comment whose body (below its header) holds the point; the smallest by area when several do. */
export function commentBodyAt(point: XY, nodes: readonly CanvasNode[]): string | null {
  let best: { id: string; area: number } | null = null;
  for (const node of nodes) {
    if (!isComment(node) || isCollapsedComment(node)) continue;
    const { width, height } = commentSize(node);
    const { x, y } = node.position;
    if (point.x < x || point.x > x + width || point.y <= y + COMMENT_HEADER_HEIGHT || point.y > y + height) continue;
    const area = width * height;
    if (!best || area < best.area) best = { id: node.id, area };
  }
  return best?.id ?? null;
}

/** Nodes touched by a lasso rectangle in canvas coordinates. */
export function lassoSelection(nodes: readonly CanvasNode[], lasso: Rect): Set<string> {
  const byId = indexNodes(nodes);
  const hit = new Set<string>();
  for (const node of nodes) {
    const rect = { ...absolutePosition(node, byId), ...sizeMeasuredFirst(node, { width: 150, height: 50 }) };
    if (rectsOverlap(rect, lasso)) hit.add(node.id);
  }
  return hit;
}

export type AlignDirection = "top" | "left" | "bottom" | "right";

export const ALIGN_KEYS: Record<string, AlignDirection> = { w: "top", a: "left", s: "bottom", d: "right" };

/** The "ALIGN_NODES" payload: the selected comments when any, else every selected node; null below two. */
export function alignPayload(direction: AlignDirection, nodes: readonly CanvasNode[]) {
  const selected = selectedNodes(nodes);
  const comments = selected.filter(isComment);
  const aligned = comments.length > 0 ? comments : selected;
  if (aligned.length < 2) return null;
  return {
    direction,
    nodes: aligned.map((node) => {
      const size = sizeNodeFirst(node, { width: 100, height: 50 });
      return { id: node.id, type: node.type, x: node.position.x, y: node.position.y, ...size };
    }),
  };
}

/** The "REQUEST_ADD_COMMENT" payload framing the selected nodes that are not comments; null without any. */
export function commentRequest(nodes: readonly CanvasNode[]) {
  const members = selectedNodes(nodes).filter((n) => !isComment(n));
  const box = boundingBox(members.map((n) => ({ ...n.position, ...sizeNodeFirst(n, { width: 100, height: 50 }) })));
  if (!box) return null;
  return {
    position: { x: box.x - 30, y: box.y - 30 - 40 },
    width: box.width + 60,
    height: box.height + 60 + 40,
    containedNodeIds: members.map((n) => n.id),
  };
}

export const PREVIEW_WIDTH = 600;

/**
 * The frame of the patch preview image: the selected nodes' bounding box on
 * the canvas widened by 30 on every side, and the image size (600 wide, the
 * height in proportion). Null without a selection.
 */
export function previewFrame(nodes: readonly CanvasNode[]): { box: Rect; width: number; height: number } | null {
  const byId = indexNodes(nodes);
  const rects = selectedNodes(nodes).map((node) => {
    const fallback = isComment(node) ? commentSize(node) : { width: 100, height: 50 };
    return { ...absolutePosition(node, byId), ...sizeMeasuredFirst(node, fallback) };
  });
  const bounds = boundingBox(rects);
  if (!bounds) return null;
  const box = { x: bounds.x - 30, y: bounds.y - 30, width: bounds.width + 60, height: bounds.height + 60 };
  return { box, width: PREVIEW_WIDTH, height: Math.round((PREVIEW_WIDTH * box.height) / box.width) };
}

/** The nodes with exactly the given ones selected; nodes whose mark stays keep their identity. */
export function withSelection<N extends CanvasNode>(nodes: readonly N[], selected: ReadonlySet<string>): N[] {
  return nodes.map((node) => {
    const want = selected.has(node.id);
    return (node.selected === true) === want ? node : { ...node, selected: want };
  });
}

/** A modulation table row's nodes: its source, its link and its knob. */
export function rowSelection(nodes: readonly CanvasNode[], row: { macroId?: string; controlId?: string; paramId?: string }): Set<string> {
  const ids = new Set<string>();
  for (const node of nodes) {
    if ((node.type === "macro" || node.type === "lfoDrawer") && node.id === row.macroId) ids.add(node.id);
    else if (node.type === "control" && node.id === row.controlId) ids.add(node.id);
    else if (node.type === "knob" && node.id === row.paramId) ids.add(node.id);
  }
  return ids;
}
