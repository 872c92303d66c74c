// The link node's arithmetic: the skew curve, its pointer mapping, and the
// typed depth.
import { clamp01 } from "./knobMath";

/** Exponent of the skew curve: 4 at skew 0, 1 at 0.5, 0.25 at 1. */
export const sliderToExponent = (skew: number) => Math.pow(4, 1 - 2 * skew);

export const PADDING = 6;
export const HANDLE_RADIUS = 5;
export const CURVE_SEGMENTS = 40;

/** Where a point (t, v) of 0..1 lies in a square of the given size. */
export function curvePoint(size: number, t: number, v: number): [number, number] {
  const w = size - 2 * PADDING;
  return [PADDING + t * w, PADDING + (1 - v) * w];
}

/** Path of v = t^p through CURVE_SEGMENTS + 1 points. */
export function skewCurvePath(size: number, skew: number): string {
  const p = sliderToExponent(skew);
  const parts: string[] = [];
  for (let k = 0; k <= CURVE_SEGMENTS; k++) {
    const t = k / CURVE_SEGMENTS;
    const [x, y] = curvePoint(size, t, Math.pow(t, p));
    parts.push(`${k === 0 ? "M" : "L"} ${x.toFixed(1)},${y.toFixed(1)}`);
  }
  return parts.join(" ");
}

/**
 * The skew a pointer at client height y sets, the square drawn h px high
 * from `top` (the drawn height may differ from the nominal size when zoomed).
 */
export function skewFromPointer(y: number, top: number, h: number, size: number): number {
  const span = h * (1 - (2 * PADDING) / size);
  if (span <= 0) return 0.5;
  return clamp01(1 - (y - top - (h * PADDING) / size) / span);
}

/** A number at the start of a text: a sign (or the Unicode minus), digits with a fraction, an exponent. */
const LEADING_NUMBER = /^[+\-\u2212]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?/;

/**
 * A typed depth in percent as the link's depth (−1..1), or null when it holds
 * no number. Read as the value fields read a number: the comma is the decimal
 * point in a text without a point ("0,5"), a trailing "%" is the depth's own
 * unit, and letters after the number make it no number.
 */
export function typedDepth(text: string): number | null {
  const trimmed = text.trim();
  const pointed = trimmed.includes(".") ? trimmed : trimmed.replaceAll(",", ".");
  const match = LEADING_NUMBER.exec(pointed);
  if (!match) return null;
  const rest = pointed.slice(match[0].length).trim();
  const beforeUnit = rest.endsWith("%") ? rest.slice(0, -1) : rest;
  if (/[\p{L}%]/u.test(beforeUnit)) return null;
  const n = Number(match[0].replace("\u2212", "-"));
  if (!Number.isFinite(n)) return null;
  return Math.min(100, Math.max(-100, n)) / 100;
}

/** The depth as the link node shows it: percent with one decimal. */
export const depthText = (modDepth: number) => `${(modDepth * 100).toFixed(1)}%`;
