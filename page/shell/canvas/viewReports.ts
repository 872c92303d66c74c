// The views the page reports to the native side as "VIEWPORT_CHANGED", kept so
// that a document's view can be told apart: a document carries the shown
// slot's view as the native side last heard of it, and one built before the
// latest report got there carries the page's own older view back.
import type { Viewport } from "@xyflow/react";
import { sendToJuce } from "../../core/bridge/sendToJuce";

const KEPT = 64;
let reportCount = 0;
const recent: Viewport[] = [];

/** Tells the native side the view the canvas moved to. */
export function reportViewport(view: Viewport): void {
  const reported = { x: view.x, y: view.y, zoom: view.zoom };
  reportCount += 1;
  recent.push(reported);
  if (recent.length > KEPT) recent.shift();
  sendToJuce("VIEWPORT_CHANGED", reported);
}

/** A mark to ask later for the views reported after it. */
export function viewReportMark(): number {
  return reportCount;
}

/** The views reported after `mark`, oldest first (at most the latest 64). */
export function viewsReportedSince(mark: number): Viewport[] {
  const count = Math.min(reportCount - mark, recent.length);
  return count > 0 ? recent.slice(recent.length - count) : [];
}

// The native side keeps the numbers it hears; a small slack covers their way
// back through its JSON.
function sameView(a: Viewport, b: Viewport): boolean {
  return Math.abs(a.x - b.x) < 1e-3 && Math.abs(a.y - b.y) < 1e-3 && Math.abs(a.zoom - b.zoom) < 1e-6;
}

/**
 * Whether a document's `view` is the page's own older view coming back: the
 * view last given to the canvas (`given`), or a report older than the latest,
 * when the page has reported a view since. Only those can come from a document
 * built before the native side heard the latest report; any other view is one
 * the native side means.
 */
export function isOlderView(view: Viewport, given: Viewport | null, reportedSince: readonly Viewport[]): boolean {
  const latest = reportedSince.at(-1);
  if (!latest || sameView(view, latest)) return false;
  const older = given ? [given, ...reportedSince.slice(0, -1)] : reportedSince.slice(0, -1);
  return older.some((seen) => sameView(seen, view));
}
