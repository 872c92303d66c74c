// The preset bank as the native side sends it: Base64 of the UTF-8 bytes of
// a JSON array, one entry per slot, each null or the slot's curve.
import { decodeBase64Json } from "../core/bridge/decode";
import type { PresetSlot } from "./lfoStore";

// Throws on anything but Base64 of a JSON array, so a bad message changes nothing.
export function decodePresetBank(detail: unknown): PresetSlot[] {
  const bank = decodeBase64Json(detail);
  if (!Array.isArray(bank)) throw new TypeError("the preset bank is not an array");
  return bank as PresetSlot[];
}

// A slot holds a preset when its entry is a curve, even an empty one.
export const isFilled = (slot: unknown): slot is Exclude<PresetSlot, null> => Array.isArray(slot);
