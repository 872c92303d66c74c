// How a slot row looks, from its slot theme's colour C: hex alpha suffixes on
// C tint the background, the border and the glow.
import type { CSSProperties } from "react";
import { toHex } from "../../library/themes/themeEditorRules";

export interface RowLookInput {
  /** The slot theme's colour, any CSS colour text. */
  color: string;
  active: boolean;
  themed: boolean;
  /** Another row is being dragged over this one. */
  dropTarget: boolean;
}

export function rowLook({ color, active, themed, dropTarget }: RowLookInput): CSSProperties {
  // Alpha suffixes need the six-digit form ("#888" + "25" would be no colour).
  const c = toHex(color);
  const background = active ? c + "25" : themed ? c + "10" : "transparent";
  const border = dropTarget
    ? `2px dashed ${c}`
    : active
      ? `2px solid ${c}90`
      : themed
        ? `1px solid ${c}30`
        : "1px solid transparent";
  return { background, border, boxShadow: active ? `0 0 8px ${c}40` : "none" };
}

/** The name's look in the active row: C with a glow. */
export function activeNameLook(color: string): CSSProperties {
  const c = toHex(color);
  return { color: c, fontWeight: 500, textShadow: `0 0 6px ${c}80` };
}
