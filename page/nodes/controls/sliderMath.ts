// The horizontal slider's arithmetic: where the thumb sits and what value a
// pointer position or a fine (Shift) move gives.

export type Range = { min: number; max: number };

export function norm(value: number, { min, max }: Range): number {
  return max <= min ? 0 : (value - min) / (max - min);
}

const clampTo = (v: number, { min, max }: Range) => Math.min(max, Math.max(min, v));

/** The value at a fraction of the track's width (clamped to 0..1). */
export function valueAtFraction(fraction: number, range: Range): number {
  const f = Math.min(1, Math.max(0, fraction));
  return range.min + f * (range.max - range.min);
}

/** A fine move: dx pixels at 0.001 of the range each. */
export function fineMove(value: number, dx: number, range: Range): number {
  return clampTo(value + dx * 0.001 * (range.max - range.min), range);
}

/** Left and width of the fill bar in percent of the track. */
export function fillSpan(n: number, bipolar: boolean): { left: number; width: number } {
  const pct = n * 100;
  if (bipolar) {
    const half = Math.abs(pct - 50);
    return { left: 50 - half, width: 2 * half };
  }
  return { left: Math.min(50, pct), width: Math.abs(pct - 50) };
}

/** The modulation overlay between the value and the modulated value (0..1 clamped), in percent. */
export function overlaySpan(value: number, modDepth: number, range: Range): { left: number; width: number } {
  const a = norm(value, range) * 100;
  const b = norm(Math.min(1, Math.max(0, value + modDepth)), range) * 100;
  return { left: Math.min(a, b), width: Math.abs(b - a) };
}
