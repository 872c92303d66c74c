// The curve edits behind the editor's gestures and footer commands, as pure
// functions of the anchor list: dragging anchors, bending a segment, adding
// an anchor, lasso selection, quantizing, flipping, and the morph position.
import { segmentShape } from "../nodes/curvePath";
import { toScreen, type Anchor } from "./curveMath";

export const flatCurve = (): Anchor[] => [
  { x: 0, y: 0.5, tension: 0.5 },
  { x: 1, y: 0.5, tension: 0.5 },
];

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

// The grid column that holds x.
export const cellAt = (x: number, gridX: number) => Math.min(gridX - 1, Math.floor(x * gridX));

export type DragSettings = { envMode: boolean; snap: boolean; gridX: number; gridY: number };

// Neighbouring anchors stay at least this far apart after a drag.
const MIN_GAP = 0.001;

// The anchors in `moved` shifted by (dx, dy) from where the drag began. An
// LFO keeps its first anchor at x 0 and its last at x 1, and its two ends at
// one level; an envelope keeps its stage levels (0, 1, 1, ..., 0). Moved
// anchors that come too close to a neighbour yield to it.
export function moveAnchors(
  initial: ReadonlyArray<Anchor>,
  moved: ReadonlySet<number>,
  dx: number,
  dy: number,
  { envMode, snap, gridX, gridY }: DragSettings,
): Anchor[] {
  const out = initial.map((a) => ({ ...a }));
  const last = out.length - 1;
  const indices = [...moved].filter((i) => i >= 0 && i <= last).sort((a, b) => a - b);
  for (const i of indices) {
    let x = initial[i].x + dx;
    let y = initial[i].y + dy;
    if (!envMode) {
      if (i === 0) x = 0;
      if (i === last) x = 1;
    }
    x = envMode ? Math.max(0, x) : clamp(x, 0, 1);
    y = clamp(y, 0, 1);
    if (envMode) {
      if (i === 0 || i === last) y = 0;
      else if (i === 1 || i === 2) y = 1;
    }
    if (snap) {
      if (envMode) x = Math.round(x / 0.1) * 0.1;
      else if (i !== 0 && i !== last) x = Math.round(x * gridX) / gridX;
      y = Math.round(y * gridY) / gridY;
    }
    out[i].x = x;
    out[i].y = y;
    if (!envMode) {
      if (i === 0) out[last].y = y;
      if (i === last) out[0].y = y;
    }
  }

  for (let i = 1; i <= last; i++) {
    if (out[i].x - out[i - 1].x < MIN_GAP) {
      if (moved.has(i)) out[i].x = out[i - 1].x + MIN_GAP;
      else out[i - 1].x = out[i].x - MIN_GAP;
    }
  }
  for (let i = last - 1; i >= 0; i--) {
    if (out[i + 1].x - out[i].x < MIN_GAP) {
      if (moved.has(i)) out[i].x = out[i + 1].x - MIN_GAP;
      else out[i + 1].x = out[i].x + MIN_GAP;
    }
  }
  if (!envMode && out.length > 0) {
    out[0].x = 0;
    out[last].x = 1;
  }
  return out;
}

// A segment bends only to one side of its straight line: a rising one
// below it, a falling one above it, whichever side of 0.5 its tension lies
// (curvePath). Its handle sits at the curve's level halfway across.

// Where the handle of the segment that starts at `index` sits: the curve's
// level halfway across; null without a segment there.
export function segmentHandleLevel(anchors: ReadonlyArray<Anchor>, index: number): number | null {
  const a = anchors[index];
  const b = anchors[index + 1];
  if (!a || !b) return null;
  return a.y + segmentShape(a.tension, 0.5) * (b.y - a.y);
}

// How far a segment has risen halfway across at the two ends of the tension
// range: the deepest bends its handle can show.
const DEEPEST_LOW = segmentShape(0, 0.5);
const DEEPEST_HIGH = segmentShape(1, 0.5);

// The tension on the side of `current` (0.5 counts as the low side) whose
// segment has risen by `rise` (0 < rise <= 0.5) halfway across.
function tensionForRise(rise: number, current: number): number {
  if (rise >= 0.5) return 0.5;
  if (!(current > 0.5)) {
    const exponent = Math.log(rise) / Math.log(0.5);
    return clamp((1 - Math.cbrt((exponent - 1) / 9)) / 2, 0, 0.5);
  }
  const exponent = Math.log(1 - rise) / Math.log(0.5);
  return clamp((1 + Math.cbrt((1 / exponent - 1) / 9)) / 2, 0.5, 1);
}

// The segment that starts at `index` bent so that its handle sits at `level`,
// as near as the segment can: a level on the side the segment bends to
// bends it further, on the side of its tension (from straight, toward 0),
// down to the deepest bend (tension 0 or 1); a level past the straight line
// leaves it straight. A flat segment, or none, stays as it is.
export function bendSegment(anchors: ReadonlyArray<Anchor>, index: number, level: number): Anchor[] {
  const a = anchors[index];
  const next = anchors[index + 1];
  if (!a || !next || Math.abs(next.y - a.y) < 1e-9 || !Number.isFinite(level)) return [...anchors];
  const current = Number.isFinite(a.tension) ? clamp(a.tension, 0, 1) : 0.5;
  const deepest = current > 0.5 ? DEEPEST_HIGH : DEEPEST_LOW;
  const rise = clamp((level - a.y) / (next.y - a.y), deepest, 0.5);
  const out = [...anchors];
  out[index] = { ...a, tension: tensionForRise(rise, current) };
  return out;
}

// A new straight anchor at x (kept off the cycle's ends), in x order.
export function insertAnchor(anchors: ReadonlyArray<Anchor>, x: number, y: number): { anchors: Anchor[]; index: number } {
  const added: Anchor = { x: clamp(x, 0.01, 0.99), y, tension: 0.5 };
  const out = [...anchors, added].sort((a, b) => a.x - b.x);
  return { anchors: out, index: out.indexOf(added) };
}

export type GridRect = { x: number; y: number; w: number; h: number };

// Indices of the anchors whose grid point lies in the rectangle, edges included.
export function anchorsInRect(anchors: ReadonlyArray<Anchor>, r: GridRect): Set<number> {
  const inside = new Set<number>();
  anchors.forEach((a, i) => {
    const p = toScreen(a.x, a.y);
    if (p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h) inside.add(i);
  });
  return inside;
}

// Inner anchors onto the grid's lines; the ends stay where they are.
export function quantizeAnchors(anchors: ReadonlyArray<Anchor>, gridX: number, gridY: number): Anchor[] {
  const last = anchors.length - 1;
  return anchors.map((a, i) =>
    i === 0 || i === last ? a : { ...a, x: Math.round(a.x * gridX) / gridX, y: Math.round(a.y * gridY) / gridY },
  );
}

export function flipVertical(anchors: ReadonlyArray<Anchor>): Anchor[] {
  return anchors.map((a) => ({ ...a, y: 1 - a.y }));
}

// Mirrored in time: each segment keeps its bend, now read from its other end.
export function flipHorizontal(anchors: ReadonlyArray<Anchor>): Anchor[] {
  const reversed = [...anchors].reverse();
  return reversed.map((a, i) => ({
    x: 1 - a.x,
    y: a.y,
    tension: i + 1 < reversed.length ? 1 - reversed[i + 1].tension : 0.5,
  }));
}

// Where a morph value (0..1) falls between `count` snapshots: the two
// neighbours and the fraction of the way from the first to the second.
export function morphPosition(count: number, value: number): { i0: number; i1: number; frac: number } {
  const pos = clamp(value * (count - 1), 0, Math.max(0, count - 1));
  const i0 = Math.floor(pos);
  return { i0, i1: Math.min(i0 + 1, count - 1), frac: pos - i0 };
}

// The two neighbouring sampled snapshots blended at the morph value.
export function blendMorphTables(tables: ReadonlyArray<Float32Array>, value: number): Float32Array | null {
  if (tables.length < 2) return null;
  const { i0, i1, frac } = morphPosition(tables.length, value);
  const a = tables[i0];
  const b = tables[i1];
  const out = new Float32Array(a.length);
  for (let k = 0; k < a.length; k++) out[k] = a[k] + (b[k] - a[k]) * frac;
  return out;
}
