// The LFO editor's view of the page store: one node's record, read with a
// selector, the count of documents taken in, and the store's merge action for
// it (which ignores ids the store holds no record for).
import { currentPendingStateVersion } from "../core/bridge/systemState";
import type { CurveAnchor, LfoState } from "../core/store/records";
import { useAppStore } from "../core/store/useAppStore";

export type { CurveAnchor, LfoState, PresetSlot } from "../core/store/records";

export function useLfoRecord(nodeId: string): LfoState | undefined {
  return useAppStore((s) => s.lfos[nodeId]);
}

/** Changes with every document's node list the canvas shows. */
export function useDocumentVersion(): number {
  return useAppStore((s) => s.documentVersion);
}

// An envelope's points the native side sent after a stage change, by node,
// with the count of documents taken in when they came: they are newer than
// that document, and the next document's curve is newer than them. Kept
// outside the store: they come with every tick while a link moves a stage,
// and an editor reads them only as a document is shown.
const pointsSent = new Map<string, { anchors: CurveAnchor[]; documents: number }>();

/** Notes an envelope's points the native side sent. */
export function notePointsSent(nodeId: string, anchors: CurveAnchor[]): void {
  pointsSent.set(nodeId, { anchors, documents: currentPendingStateVersion() });
}

/**
 * The node's curve as the native side stated it last: the last document's
 * taken in (shown or not), or an envelope's points sent since; undefined when
 * neither holds one.
 */
export function statedCurveOf(nodeId: string): CurveAnchor[] | undefined {
  const points = pointsSent.get(nodeId);
  if (points && points.documents === currentPendingStateVersion()) return points.anchors;
  return useAppStore.getState().lfos[nodeId]?.documentAnchors;
}

export function updateLfoRecord(nodeId: string, partial: Partial<LfoState>): void {
  useAppStore.getState().updateLfo(nodeId, partial);
}
