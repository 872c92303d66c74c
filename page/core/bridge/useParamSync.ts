// The live-value half of the bridge: the per-tick batch into the store, and
// the link-range notice, which the page accepts without showing anything.
import { applyParamBatch, parseParamBatch } from "./paramBatch";
import { isPlainObject } from "./decode";
import { useAppStore } from "../store/useAppStore";

export function handleReaperParamChangeBatch(text: unknown): void {
  try {
    const batch = parseParamBatch(text);
    useAppStore.setState((state) => applyParamBatch(state, batch));
  } catch (error) {
    console.error("[GraphApp] Failed to handle Reaper Param Change Batch:", error);
  }
}

export function setRangeMinMax(text: unknown): void {
  try {
    if (typeof text !== "string" || !isPlainObject(JSON.parse(text))) throw new TypeError("expected a JSON object");
  } catch (error) {
    console.error("[GraphApp] Failed to set Range Min/Max:", error);
  }
}

export function useParamSync() {
  return { handleReaperParamChangeBatch, setRangeMinMax };
}
