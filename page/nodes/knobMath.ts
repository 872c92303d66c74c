// The arithmetic of the rotary knob: display text, drags, and the modulation
// arcs drawn around it. Pure; KnobHead draws what these return.
import type { ModArc } from "../core/store/records";

export const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

/** Value change per pixel of vertical drag, normal and fine (Shift). */
export const DRAG_STEP = 0.008;
export const FINE_DRAG_STEP = 0.001;

/** The value after the pointer moved from previousY to y (upward raises it). */
export function dragValue(value: number, previousY: number, y: number, fine: boolean): number {
  return clamp01(value + (previousY - y) * (fine ? FINE_DRAG_STEP : DRAG_STEP));
}

/**
 * A display text cut to a number of decimals: without decimals the text as
 * it is; with 0 or fewer the first decimal number rounds to an integer
 * (halves upward); otherwise the first fraction is cut, not rounded.
 */
export function truncateDecimals(text: string, decimals?: number | null): string {
  if (decimals === undefined || decimals === null || !Number.isFinite(decimals)) return text;
  if (decimals <= 0) {
    return text.replace(/-?\d+\.\d+/, (match) => {
      const rounded = Math.floor(Number(match) + 0.5);
      return String(rounded === 0 ? 0 : rounded);
    });
  }
  return text.replace(/\.(\d+)/, (_match, digits: string) => "." + digits.slice(0, Math.floor(decimals)));
}

/** The decimals control's next setting: 0 after 2, else one more. */
export function nextDecimals(decimals?: number): number {
  const current = decimals ?? 0;
  return current >= 2 ? 0 : current + 1;
}

/** Angle of a value in degrees, from straight up, clockwise. */
export const valueAngle = (v: number) => -135 + 270 * v;

function pointAt(cx: number, cy: number, r: number, v: number): [number, number] {
  const a = (valueAngle(v) * Math.PI) / 180;
  return [cx + r * Math.sin(a), cy - r * Math.cos(a)];
}

const f2 = (n: number) => Number(n.toFixed(2));

/** SVG arc from value a to value b on a circle of radius r around (cx, cy). */
export function arcPath(cx: number, cy: number, r: number, a: number, b: number): string {
  const [x1, y1] = pointAt(cx, cy, r, a);
  const [x2, y2] = pointAt(cx, cy, r, b);
  const large = Math.abs(valueAngle(b) - valueAngle(a)) > 180 ? 1 : 0;
  const sweep = b > a ? 1 : 0;
  return `M ${f2(x1)} ${f2(y1)} A ${r} ${r} 0 ${large} ${sweep} ${f2(x2)} ${f2(y2)}`;
}

/** One arc to draw: from..to in values, on ring `ring` (0 is the knob's edge). */
export type ArcPiece = {
  kind: "entry" | "depth" | "sum" | "hovered";
  from: number;
  to: number;
  ring: number;
  themeId?: string;
  hovered?: boolean;
};

export type KnobArcs = { pieces: ArcPiece[]; dot?: number };

export const ENTRY_MIN_SPAN = 0.001;
export const DEPTH_MIN_SPAN = 0.003;

/** A span stretched to at least `min`, centred on its middle. */
function atLeastCentred(a: number, b: number, min: number): [number, number] {
  if (Math.abs(b - a) >= min) return [a, b];
  const mid = (a + b) / 2;
  return [mid - min / 2, mid + min / 2];
}

/**
 * What the knob draws around itself. Expanded: one ring per arc entry plus
 * the depth arc on the edge; collapsed (arcs present, view off): the sum of
 * all entries on the edge, the hovered link's own arc, and a dot at the
 * modulated value.
 */
export function knobArcs(options: {
  value: number;
  modDepth?: number;
  arcs?: readonly ModArc[];
  expanded: boolean;
  hoveredControlId?: string | null;
}): KnobArcs {
  const { value, modDepth, hoveredControlId } = options;
  const arcs = options.arcs ?? [];
  const pieces: ArcPiece[] = [];
  const hasDepth = modDepth !== undefined && modDepth !== null && Number.isFinite(modDepth);
  const m = hasDepth ? clamp01(value + modDepth) : value;

  if (arcs.length > 0 && !options.expanded) {
    let minSum = 0;
    let maxSum = 0;
    for (const arc of arcs) {
      minSum += arc.minOffset;
      maxSum += arc.maxOffset;
    }
    const from = clamp01(value + minSum);
    const to = clamp01(value + maxSum);
    if (Math.abs(to - from) > ENTRY_MIN_SPAN) {
      const [a, b] = atLeastCentred(from, to, DEPTH_MIN_SPAN);
      pieces.push({ kind: "sum", from: a, to: b, ring: 0 });
    }
    const hovered = arcs.find((arc) => hoveredControlId && arc.controlId === hoveredControlId);
    if (hovered) {
      pieces.push({
        kind: "hovered",
        from: clamp01(value + hovered.minOffset),
        to: clamp01(value + hovered.maxOffset),
        ring: 0,
        themeId: hovered.themeId,
        hovered: true,
      });
    }
    return hasDepth ? { pieces, dot: m } : { pieces };
  }

  if (arcs.length === 0 && !hasDepth) return { pieces };
  arcs.forEach((arc, i) => {
    const from = clamp01(value + arc.minOffset);
    const to = clamp01(value + arc.maxOffset);
    if (Math.abs(to - from) < ENTRY_MIN_SPAN) return;
    pieces.push({
      kind: "entry",
      from,
      to,
      ring: i + 1,
      themeId: arc.themeId,
      hovered: !!hoveredControlId && arc.controlId === hoveredControlId,
    });
  });
  if (hasDepth) {
    let to = m;
    if (Math.abs(m - value) < DEPTH_MIN_SPAN) to = value + (m < value ? -DEPTH_MIN_SPAN : DEPTH_MIN_SPAN);
    pieces.push({ kind: "depth", from: value, to, ring: 0 });
  }
  return { pieces };
}
