// The LFO editor's view of the page store: one node's record, read with a
// selector, and the merge action that writes it.
// INTERIM: a stand-in store with the same shape until the page store lands.
import { create } from "zustand";
import type { Anchor } from "./curveTables";

export type PresetSlot = Anchor[] | null;

export type LfoEditorRecord = {
  randomY?: boolean;
  snap?: boolean;
  gridX?: number;
  gridY?: number;
  drawMode?: string;
  morphSnapshots?: Anchor[][];
  morphValue?: number;
  showAnchors?: boolean;
  presets?: PresetSlot[];
  thumbnailAnchors?: Anchor[];
  [field: string]: unknown;
};

type Store = {
  lfos: Record<string, LfoEditorRecord>;
  updateLfo(id: string, partial: Partial<LfoEditorRecord>): void;
};

export const useLfoStore = create<Store>()((set) => ({
  lfos: {},
  updateLfo: (id, partial) =>
    set((s) => (s.lfos[id] ? { lfos: { ...s.lfos, [id]: { ...s.lfos[id], ...partial } } } : s)),
}));

export function useLfoRecord(nodeId: string): LfoEditorRecord | undefined {
  return useLfoStore((s) => s.lfos[nodeId]);
}

export function updateLfoRecord(nodeId: string, partial: Partial<LfoEditorRecord>): void {
  useLfoStore.getState().updateLfo(nodeId, partial);
}
