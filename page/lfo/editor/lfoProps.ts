// Writing one setting of an LFO or envelope node: the store first, then the
// native side.
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { useParamAttachment } from "../../core/bridge/useParamAttachment";
import type { AttachmentValue } from "../../core/bridge/paramAttachment";
import { updateLfoRecord } from "../lfoStore";

export function writeLfoProp(nodeId: string, prop: string, val: unknown): void {
  updateLfoRecord(nodeId, { [prop]: val });
  sendToJuce("LFO_PROP_CHANGED", { nodeId, prop, val });
}

/** A boolean or text setting bound through the attachment, without touch events. */
export function useLfoSetting<V extends AttachmentValue>(nodeId: string, prop: string, valueType: "boolean" | "string") {
  return useParamAttachment<V>({
    paramId: nodeId,
    paramKey: prop,
    slice: "lfos",
    valueType,
    juceEvent: "LFO_PROP_CHANGED",
    jucePayload: (val) => ({ nodeId, prop, val }),
    skipTouch: true,
    skipFacingValue: true,
  });
}

export const lfoTouch = (nodeId: string) => ({ nodeType: "lfo", parentId: nodeId });
