// The LFO editor's view of the page store: one node's record, read with a
// selector, the count of documents taken in, and the store's merge action for
// it (which ignores ids the store holds no record for).
import type { LfoState } from "../core/store/records";
import { useAppStore } from "../core/store/useAppStore";

export type { CurveAnchor, LfoState, PresetSlot } from "../core/store/records";

export function useLfoRecord(nodeId: string): LfoState | undefined {
  return useAppStore((s) => s.lfos[nodeId]);
}

/** Changes with every document's node list the canvas shows. */
export function useDocumentVersion(): number {
  return useAppStore((s) => s.documentVersion);
}

/** The node's curve as the native side stated it last (a document, or an envelope's new points), if it did. */
export function documentCurveOf(nodeId: string): LfoState["documentAnchors"] {
  return useAppStore.getState().lfos[nodeId]?.documentAnchors;
}

export function updateLfoRecord(nodeId: string, partial: Partial<LfoState>): void {
  useAppStore.getState().updateLfo(nodeId, partial);
}
