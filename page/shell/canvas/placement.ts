// Nodes the native side places for the user (from the canvas menu, a
// connection dropped on a placeholder, a paste, a loaded patch) land where
// the user asked or at the free place nearest to it, whatever the canvas
// shows; when they land outside the view, wholly or in part, the view moves
// to show them. Pure.
import type { Node, Viewport } from "@xyflow/react";
import type { Rect } from "./geometry";
import { nodesArea } from "./nodeGeometry";
import { isPlaceholderId } from "./connections";

/** The page events whose nodes the native side places; the view follows those nodes. */
export const PLACING_EVENTS: ReadonlySet<string> = new Set([
  "ADD_MACRO_AND_CONNECT",
  "ADD_LFO_AND_CONNECT",
  "ADD_LAST_TOUCHED_AND_CONNECT",
  "ADD_LAST_TOUCHED_AND_CONNECT_CONTROL",
  "DIRECT_KNOB_CONNECTION",
  "PASTE_NODES",
  "LOAD_PATCH_DATA",
]);

/** Room kept between nodes the view is moved to show and the canvas's edge, in pixels. */
export const REVEAL_MARGIN = 40;

/**
 * The canvas rectangle shown in a pane of the given size, rounded inward to
 * whole canvas units. `coveredLeft` pixels at the pane's left edge are
 * hidden (by the open slot list).
 */
export function visibleCanvasRect(viewport: Viewport, pane: { width: number; height: number }, coveredLeft = 0): Rect {
  // (+ 0 turns a negative zero into zero.)
  const left = Math.ceil((Math.min(coveredLeft, pane.width) - viewport.x) / viewport.zoom) + 0;
  const top = Math.ceil(-viewport.y / viewport.zoom) + 0;
  const right = Math.floor((pane.width - viewport.x) / viewport.zoom) + 0;
  const bottom = Math.floor((pane.height - viewport.y) / viewport.zoom) + 0;
  return { x: left, y: top, width: Math.max(0, right - left), height: Math.max(0, bottom - top) };
}

const inside = (start: number, size: number, low: number, high: number) => start >= low && start + size <= high;

// Along one axis: nothing when the span lies between the edges, else the
// shift that brings it within the edges less the margin.
function shift(start: number, size: number, low: number, high: number): number {
  if (inside(start, size, low, high)) return 0;
  const [near, far] = [low + REVEAL_MARGIN, high - REVEAL_MARGIN];
  if (size > far - near || start < near) return near - start;
  return far - (start + size);
}

/**
 * The view, at the same zoom, moved as little as needed to show the canvas
 * area whole with the margin (its top-left corner when it is larger than
 * the visible part); null when it is in view already. `coveredLeft` as for
 * visibleCanvasRect.
 */
export function viewportShowing(
  viewport: Viewport,
  pane: { width: number; height: number },
  area: Rect,
  coveredLeft = 0,
): Viewport | null {
  const { zoom } = viewport;
  const screen = { x: area.x * zoom + viewport.x, y: area.y * zoom + viewport.y, width: area.width * zoom, height: area.height * zoom };
  const dx = shift(screen.x, screen.width, Math.min(coveredLeft, pane.width), pane.width);
  const dy = shift(screen.y, screen.height, 0, pane.height);
  return dx === 0 && dy === 0 ? null : { x: viewport.x + dx, y: viewport.y + dy, zoom };
}

const within = (inner: Rect, outer: Rect) =>
  inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;

/**
 * The canvas area of the nodes that `nodes` holds and `known` does not (each
 * at its place on the canvas), leaving out those wholly inside `visible`
 * when it is given: the view moves for the ones the user cannot see; when
 * they do not fit in it together, for the first of them (a new node comes
 * before its links). Null when there are none. Placeholders of a connection
 * drag are not nodes the native side placed.
 */
export function arrivedArea(known: ReadonlySet<string>, nodes: readonly Node[], visible?: Rect): Rect | null {
  const arrived = nodes.filter((node) => {
    if (known.has(node.id) || isPlaceholderId(node.id)) return false;
    const area = visible && nodesArea([node], nodes);
    return !area || !within(area, visible);
  });
  const area = arrived.length > 0 ? nodesArea(arrived, nodes) : null;
  if (!area || !visible || (area.width <= visible.width && area.height <= visible.height)) return area;
  return nodesArea(arrived.slice(0, 1), nodes);
}

/**
 * The least shift, in screen pixels, that brings the box `inner` inside the
 * box `outer` (both in client coordinates). Along an axis where it is larger
 * than `outer`, its start is brought into view (to the near edge) when it
 * lies outside, so that it reads from its beginning. Zero along an axis where
 * it lies inside already.
 */
export function shiftInto(inner: Rect, outer: Rect): { dx: number; dy: number } {
  const along = (start: number, size: number, low: number, high: number) => {
    if (start < low) return low - start;
    if (start + size <= high) return 0;
    if (size <= high - low) return high - (start + size);
    return start < high ? 0 : low - start;
  };
  return {
    dx: along(inner.x, inner.width, outer.x, outer.x + outer.width),
    dy: along(inner.y, inner.height, outer.y, outer.y + outer.height),
  };
}
