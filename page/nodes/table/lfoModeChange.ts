// The LFO source control's edits: switching sync and free, and choosing a
// rate (which first switches a free LFO to sync).
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { useAppStore } from "../../core/store/useAppStore";

export function setLfoMode(lfoId: string, mode: "SYNC" | "FREE"): void {
  useAppStore.getState().updateLfo(lfoId, { mode });
  sendToJuce("LFO_PROP_CHANGED", { nodeId: lfoId, prop: "mode", val: mode });
}

export function chooseLfoRate(lfoId: string, rate: string): void {
  const store = useAppStore.getState();
  const lfo = Object.hasOwn(store.lfos, lfoId) ? store.lfos[lfoId] : undefined;
  if (lfo?.mode !== "SYNC") setLfoMode(lfoId, "SYNC");
  useAppStore.getState().updateLfo(lfoId, { rate });
  sendToJuce("LFO_PROP_CHANGED", { nodeId: lfoId, prop: "rate", val: rate });
}
