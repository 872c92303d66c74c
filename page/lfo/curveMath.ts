// Pure curve functions of the LFO and envelope editor: the grid's coordinate
// system, evaluating a curve, morphing two curves, tidying verticals and the
// cell painter behind the draw modes. Nothing here keeps state or changes its
// arguments; these run on every pointer move of a drag.
import { curveLevelAt, type JumpRule } from "../nodes/curvePath";
import { ENV_DB_POINTS, type Anchor } from "./curveTables";

export type { Anchor } from "./curveTables";

// The editor grid in SVG user units; y points down on screen, up in data.
export const GRID_WIDTH = 1800;
export const GRID_HEIGHT = 482;
export const GRID_PADDING = 30;
const INNER_WIDTH = GRID_WIDTH - 2 * GRID_PADDING;
const INNER_HEIGHT = GRID_HEIGHT - 2 * GRID_PADDING;

// Length of a sampled curve: sample k is the curve at k / (MORPH_LUT_SIZE - 1).
export const MORPH_LUT_SIZE = 1024;
// Seconds per unit of envelope x.
export const ENV_BASE_DURATION = 2.5;

export type Point = { x: number; y: number };

export function toScreen(x: number, y: number): Point {
  return { x: GRID_PADDING + x * INNER_WIDTH, y: GRID_HEIGHT - GRID_PADDING - y * INNER_HEIGHT };
}

export function toData(px: number, py: number): Point {
  return { x: (px - GRID_PADDING) / INNER_WIDTH, y: (GRID_HEIGHT - GRID_PADDING - py) / INNER_HEIGHT };
}

const NARROW = 1e-7;

// Index of the first segment (anchor i to i + 1) that holds x, or -1.
function segmentAt(anchors: ReadonlyArray<Anchor>, x: number): number {
  for (let i = 0; i + 1 < anchors.length; i++) {
    if (anchors[i].x <= x && x <= anchors[i + 1].x) return i;
  }
  return -1;
}

// Straight-line level at x, segments taken in the given order.
export function interpolateY(anchors: ReadonlyArray<Anchor>, x: number): number {
  const i = segmentAt(anchors, x);
  if (i < 0) return 0;
  const a = anchors[i];
  const b = anchors[i + 1];
  const w = b.x - a.x;
  if (w < NARROW) return a.y;
  return a.y + ((x - a.x) / w) * (b.y - a.y);
}

function isSorted(anchors: ReadonlyArray<Anchor>): boolean {
  for (let i = 1; i < anchors.length; i++) if (anchors[i].x < anchors[i - 1].x) return false;
  return true;
}

function sortedByX(anchors: ReadonlyArray<Anchor>): ReadonlyArray<Anchor> {
  return isSorted(anchors) ? anchors : [...anchors].sort((a, b) => a.x - b.x);
}

// Level of the curve at x as the plug-in plays it (curveLevelAt): each
// segment bent by its starting anchor's tension, a jump at x 0 at its later
// level. Anchors given out of order are evaluated on a sorted copy.
export function getYAtX(anchors: ReadonlyArray<Anchor>, x: number): number {
  return curveLevelAt(sortedByX(anchors), x);
}

// The curve sampled at MORPH_LUT_SIZE evenly spaced positions over 0..1, as
// the plug-in's curve table holds it: a node's curve with the later level at
// a jump, a morph snapshot's with the earlier one.
export function sampleCurve(anchors: ReadonlyArray<Anchor>, rule: JumpRule = "later"): Float32Array {
  const out = new Float32Array(MORPH_LUT_SIZE);
  if (anchors.length === 0) return out;
  const sorted = sortedByX(anchors);
  for (let k = 0; k < MORPH_LUT_SIZE; k++) out[k] = curveLevelAt(sorted, k / (MORPH_LUT_SIZE - 1), rule);
  return out;
}

const SAME_X = 1e-4;

// The tension in force at x: an anchor sitting at x, else the left anchor of
// the segment holding x, else the last anchor's.
export function getSegmentTension(anchors: ReadonlyArray<Anchor>, x: number): number {
  if (anchors.length === 0) return 0.5;
  if (anchors.length === 1) return anchors[0].tension;
  for (let i = anchors.length - 1; i >= 0; i--) {
    if (Math.abs(anchors[i].x - x) <= SAME_X) return anchors[i].tension;
  }
  const i = segmentAt(anchors, x);
  return anchors[i < 0 ? anchors.length - 1 : i].tension;
}

// Blend of two curves at amount s (0 = a, 1 = b) over the union of their
// anchor positions; positions within 1e-4 of each other count as one.
export function morphShapes(a: ReadonlyArray<Anchor>, b: ReadonlyArray<Anchor>, s: number): Anchor[] {
  if (a.length === 0 || b.length === 0) return [];
  const out: Anchor[] = [];
  const push = (x: number, pa: Anchor | null, pb: Anchor | null) => {
    const ya = pa ? pa.y : getYAtX(a, x);
    const yb = pb ? pb.y : getYAtX(b, x);
    const ta = pa ? pa.tension : getSegmentTension(a, x);
    const tb = pb ? pb.tension : getSegmentTension(b, x);
    out.push({ x, y: ya + (yb - ya) * s, tension: ta + (tb - ta) * s });
  };
  let i = 0;
  let j = 0;
  while (i < a.length || j < b.length) {
    if (i < a.length && j < b.length) {
      const pa = a[i];
      const pb = b[j];
      if (Math.abs(pa.x - pb.x) <= SAME_X) {
        push(pa.x, pa, pb);
        i++;
        j++;
      } else if (pa.x < pb.x) {
        push(pa.x, pa, null);
        i++;
      } else {
        push(pb.x, null, pb);
        j++;
      }
    } else if (i < a.length) {
      push(a[i].x, a[i], null);
      i++;
    } else {
      push(b[j].x, null, b[j]);
      j++;
    }
  }
  return out;
}

const VERTICAL_GROUP = 1e-5;

// Three or more anchors on one vertical draw nothing the outer two don't:
// keep only the first and last of such a run.
export function cleanVerticalRedundancy(anchors: ReadonlyArray<Anchor>): Anchor[] {
  if (anchors.length < 3) return [...anchors];
  const out: Anchor[] = [];
  let start = 0;
  while (start < anchors.length) {
    let end = start + 1;
    while (end < anchors.length && Math.abs(anchors[end].x - anchors[start].x) <= VERTICAL_GROUP) end++;
    if (end - start <= 2) {
      for (let k = start; k < end; k++) out.push(anchors[k]);
    } else {
      out.push(anchors[start], anchors[end - 1]);
    }
    start = end;
  }
  return out;
}

// The curve without the given indices; its first and last anchor always stay.
export function removeAnchors(anchors: Anchor[], indices: ReadonlySet<number>): Anchor[] {
  if (indices.size === 0) return anchors;
  const last = anchors.length - 1;
  return anchors.filter((_, i) => i === 0 || i === last || !indices.has(i));
}

// Envelope level (0..1) to decibels along ENV_DB_POINTS.
export function envNormToDb(v: number): number {
  if (v <= 0) return -120;
  if (v >= 1) return 0;
  for (let i = 0; i + 1 < ENV_DB_POINTS.length; i++) {
    const [l0, d0] = ENV_DB_POINTS[i];
    const [l1, d1] = ENV_DB_POINTS[i + 1];
    if (v >= l0 && v <= l1) return d0 + ((v - l0) / (l1 - l0)) * (d1 - d0);
  }
  return 0;
}

// ---- cell painter ----

const EPS = 1e-4;
const EDGE = 1e-8;

// Modes that draw a full wave across the cell: they take no inserted edge
// anchors and drop an existing one at the cycle's ends.
const WAVE_MODES = new Set(["TRIANGLE_DOWN", "SINE", "SINE_INV", "COSINE", "COSINE_INV"]);
// Modes that start and end the cell themselves.
const NO_EDGE_INSERT = new Set(["GATE", "TRIANGLE", ...WAVE_MODES]);
// Modes whose shape spans the cell's edges, so the curve's ends are not
// levelled after painting them.
const OPEN_END_MODES = new Set(["SINE", "SINE_INV", "COSINE", "COSINE_INV", "S_CURVE", "S_CURVE_INV"]);

// Whether painting with a mode levels the curve's two ends (callers pass it
// as updateActiveCell's wrapEnds).
export function wrapsEnds(mode: string): boolean {
  return !OPEN_END_MODES.has(mode);
}

const pt = (x: number, y: number, tension = 0.5): Anchor => ({ x, y, tension });

type CellBody = { start: Anchor | null; always: boolean; body: Anchor[]; close: Anchor | null };

function cellBody(mode: string, f: number, p: number, h: number, a: number): CellBody {
  const L = p - f;
  const mid = f + L / 2;
  const q1 = f + L / 4;
  const q3 = f + (3 * L) / 4;
  const replace = (body: Anchor[], close: Anchor | null = null): CellBody => ({
    start: null,
    always: false,
    body,
    close,
  });
  switch (mode) {
    case "GATE":
      return { start: pt(f, a), always: false, body: [pt(f, h), pt(p, h)], close: pt(p, a) };
    case "TRIANGLE":
      return { start: pt(f, 0), always: true, body: [pt(mid, h)], close: pt(p, 0) };
    case "TRIANGLE_DOWN":
      return { start: pt(f, h), always: true, body: [pt(mid, 0)], close: pt(p, h) };
    case "RAMP_UP":
      return replace([pt(f, 0), pt(p, h)]);
    case "RAMP_DOWN":
      return replace([pt(f, h), pt(p, 0)]);
    case "SINE":
      return replace(
        [pt(f, h / 2, 0.62), pt(q1, h, 0.38), pt(mid, h / 2, 0.62), pt(q3, 0, 0.38)],
        pt(p, h / 2, 0.62),
      );
    case "SINE_INV":
      return replace(
        [pt(f, h / 2, 0.62), pt(q1, 0, 0.38), pt(mid, h / 2, 0.62), pt(q3, h, 0.38)],
        pt(p, h / 2, 0.62),
      );
    case "COSINE":
      return replace([pt(f, h, 0.38), pt(q1, h / 2, 0.62), pt(mid, 0, 0.38), pt(q3, h / 2, 0.62)], pt(p, h, 0.38));
    case "COSINE_INV":
      return replace([pt(f, 0, 0.38), pt(q1, h / 2, 0.68), pt(mid, h, 0.32), pt(q3, h / 2, 0.62)], pt(p, 0, 0.38));
    case "S_CURVE":
      return replace([pt(f, 0, 0.22), pt(mid, h / 2, 0.78), pt(p, h), pt(p, 0, 0.22)]);
    case "S_CURVE_INV":
      return replace([pt(f, h, 0.22), pt(mid, h / 2, 0.78), pt(p, 0), pt(p, h, 0.22)]);
    case "STEP_UP":
      return {
        start: pt(f, 0),
        always: true,
        body: [pt(mid, 0), pt(mid, h), pt(p - 0.000001, h)],
        close: p > 1 - EPS ? null : pt(p, a),
      };
    case "STEP_DOWN":
      return { start: pt(f, h), always: false, body: [pt(f, h), pt(mid, h), pt(mid, 0)], close: pt(p, 0) };
    case "STEP_RAMP_UP":
      return replace([pt(f, 0), pt(mid, 0), pt(p, h)]);
    case "STEP_RAMP_DOWN":
      return replace([pt(f, h), pt(mid, h), pt(p, 0)]);
    default:
      return { start: pt(f, a), always: false, body: [], close: pt(p, a) };
  }
}

// Paints grid cell `cell` (of gridX columns) with one draw mode at height
// targetY over baseY, returning the new curve. With wrapEnds, painting the
// first or last cell levels the curve's other end to match, so the cycle
// joins up.
export function updateActiveCell(
  anchors: ReadonlyArray<Anchor>,
  cell: number,
  targetY: number,
  gridX: number,
  baseY: number,
  mode: string,
  logChanges = false,
  wrapEnds = true,
): Anchor[] {
  const f = cell / gridX;
  const p = (cell + 1) / gridX;
  const h = Math.min(1, Math.max(0, targetY));
  const n = anchors.length;
  const wave = WAVE_MODES.has(mode);

  // 1. The anchors inside the cell, C .. j-1, are replaced.
  let C = 0;
  while (C < n && !(anchors[C].x >= f - EDGE)) C++;
  let j = C;
  while (j < n && !(anchors[j].x > p + EDGE)) j++;

  // 2. Anchors already sitting on the cell's edges.
  let k: Anchor | null = C < j && Math.abs(anchors[C].x - f) <= EPS ? anchors[C] : null;
  let d: Anchor | null = C < j && Math.abs(anchors[j - 1].x - p) <= EPS ? anchors[j - 1] : null;
  if (wave) {
    if (f < EPS) k = null;
    if (p > 1 - EPS) d = null;
  }

  // 3. Edge anchors that keep the curve outside the cell as it was.
  let F = k;
  let T = d;
  if (!NO_EDGE_INSERT.has(mode)) {
    if (!k && !(C > 0 && Math.abs(anchors[C - 1].x - f) <= EPS) && f > EPS) F = pt(f, interpolateY(anchors, f));
    if (!d && !(j < n && Math.abs(anchors[j].x - p) <= EPS) && p < 1 - EPS) T = pt(p, interpolateY(anchors, p));
  }

  // 4./5. The cell's own anchors.
  const shape = cellBody(mode, f, p, h, baseY);
  if (mode === "STEP_UP" && T && Math.abs(T.y) <= EPS && shape.close) shape.close = pt(shape.close.x, 0);
  const body: Anchor[] = [];
  if (shape.start && (f >= EPS || shape.always)) body.push(shape.start);
  body.push(...shape.body);
  if (shape.close) body.push(shape.close);

  // 6. An edge anchor that the body repeats is left out.
  const first = body[0];
  const last = body[body.length - 1];
  if (F && first && Math.abs(first.x - f) <= EPS && (wave || Math.abs(first.y - F.y) <= EPS)) F = null;
  if (T && last && Math.abs(last.x - p) <= EPS && (wave || Math.abs(last.y - T.y) <= EPS)) T = null;

  // 7. Assemble, making sure the curve spans 0..1.
  let out: Anchor[] = anchors.slice(0, C);
  if (F) out.push(F);
  out.push(...body);
  if (T) out.push(T);
  for (let i = j; i < n; i++) out.push(anchors[i]);
  if (out.length === 0 || out[0].x > EPS) out.unshift(pt(0, 0));
  if (out[out.length - 1].x < 1 - EPS) out.push(pt(1, 1));

  // 8.
  out = cleanVerticalRedundancy(out);

  // 9. Level the ends so the cycle joins up; copies, never the caller's anchors.
  if (wrapEnds && out.length >= 2) {
    const lastIndex = out.length - 1;
    if (cell === 0 && out[lastIndex].x > 1 - EPS) out[lastIndex] = { ...out[lastIndex], y: out[0].y };
    if (cell === gridX - 1 && out[0].x < EPS) out[0] = { ...out[0], y: out[lastIndex].y };
  }

  // 10.
  if (logChanges && out.length !== n) {
    const diff = out.length - n;
    const verb = diff > 0 ? "ADDED" : "REMOVED";
    console.log(`[LFO] ${mode}: ${verb} ${Math.abs(diff)} anchor(s) | Total: ${out.length}`);
  }
  return out;
}
