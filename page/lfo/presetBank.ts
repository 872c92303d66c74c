// The preset bank as the native side sends it: Base64 of the UTF-8 bytes of
// a JSON array, one entry per slot, each null or the slot's curve.
import type { PresetSlot } from "./lfoStore";

export const PRESET_SLOTS = 32;

export const emptyBank = (): PresetSlot[] => Array.from({ length: PRESET_SLOTS }, () => null);

// Throws on anything but Base64 of a JSON array, so a bad message changes nothing.
export function decodePresetBank(detail: unknown): PresetSlot[] {
  if (typeof detail !== "string") throw new TypeError("expected Base64 text");
  const binary = atob(detail);
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  const bank: unknown = JSON.parse(new TextDecoder().decode(bytes));
  if (!Array.isArray(bank)) throw new TypeError("preset bank is not a list");
  return bank as PresetSlot[];
}

// A slot holds a preset when its entry is a curve, even an empty one.
export const isFilled = (slot: unknown): slot is Exclude<PresetSlot, null> => Array.isArray(slot);
