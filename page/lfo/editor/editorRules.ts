// Pure rules of the LFO and envelope editor node: the texts its controls
// show, the note names and the note-field parser, the grid lines, the curve
// path and handles of the canvas, and the envelope's auto-zoom.
import { segmentShape } from "../../nodes/curvePath";
import { ENV_BASE_DURATION, GRID_PADDING, MORPH_LUT_SIZE, envNormToDb, toScreen, type Anchor, type Point } from "../curveMath";

// ---- texts ----

const NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"];

/** MIDI note number to its name: 60 is C3, 0 is C-2, 127 is G8. */
export function noteName(note: number): string {
  const n = Math.round(note);
  return NOTE_NAMES[((n % 12) + 12) % 12] + String(Math.floor(n / 12) - 2);
}

/** A typed note: a number 0..127, or a name such as "c#3", "Eb1", "G-2"; null when neither. */
export function parseNote(text: string): number | null {
  const lead = /^\s*(-?\d+)/.exec(text);
  if (lead) {
    const n = Number(lead[1]);
    if (n >= 0 && n <= 127) return n;
  }
  const m = /^([A-G])([#B]?)(-?\d+)$/.exec(text.trim().toUpperCase());
  if (!m) return null;
  let note = (Number(m[3]) + 2) * 12 + NOTE_NAMES.indexOf(m[1]);
  if (m[2] === "#") note += 1;
  else if (m[2] === "B") note -= 1;
  return note >= 0 && note <= 127 ? note : null;
}

/** A stage time in ms: "<s>s" with two decimals from 1000 ms, else whole ms. */
export function stageTimeText(ms: number): string {
  return ms >= 1000 ? `${(ms / 1000).toFixed(2)}s` : `${Math.round(ms)}ms`;
}

/** The sustain level as decibels. */
export function sustainText(level: number): string {
  return level <= 0 ? "-inf dB" : `${envNormToDb(level).toFixed(1)} dB`;
}

/** Free rate 0..1 to Hz. */
export const freeRateHz = (v: number) => 15 * Math.pow(v, 4);

export function hzText(v: number): string {
  const hz = freeRateHz(v);
  const digits = hz < 1 ? 2 : hz < 10 ? 1 : 0;
  return `${hz.toFixed(digits)} Hz`;
}

/** The envelope zoom (envLength in seconds). */
export function envLengthText(seconds: number): string {
  return seconds >= 1 ? `${seconds.toFixed(1)}s` : `${Math.round(seconds * 1000)}ms`;
}

// ---- envelope stages ----

export const STAGES = [
  { label: "Dly", prop: "envDelay", max: 1250 },
  { label: "Atk", prop: "envAttack", max: 1250 },
  { label: "Hold", prop: "envHold", max: 1250 },
  { label: "Dcy", prop: "envDecay", max: 1250 },
  { label: "Sus", prop: "envSustain", max: 1 },
  { label: "Rel", prop: "envRelease", max: 5000 },
] as const;

const DEFAULT_STAGE_CURVE: Anchor[] = [
  { x: 0, y: 0, tension: 0.5 },
  { x: 0.15, y: 1, tension: 0.5 },
  { x: 0.3, y: 1, tension: 0.5 },
  { x: 0.55, y: 0.6, tension: 0.5 },
  { x: 1, y: 0, tension: 0.5 },
];

/** Delay, attack, hold, decay (curve units), sustain (level) and release of an envelope curve. */
export function stageValues(anchors: ReadonlyArray<Anchor>): number[] {
  const a = anchors.length >= 5 ? anchors : DEFAULT_STAGE_CURVE;
  return [a[0].x, a[1].x - a[0].x, a[2].x - a[1].x, a[3].x - a[2].x, a[3].y, a[4].x - a[3].x];
}

export const unitsToMs = (units: number) => units * ENV_BASE_DURATION * 1000;

// ---- canvas ----

// Plot size inside the grid and where the curve and the grid start.
const PLOT_W = 1740;
const PLOT_H = 422;
const PLOT_BOTTOM = 452;
const CURVE_LEFT = GRID_PADDING + 5;
const GRID_LEFT = GRID_PADDING + 4;

// The cells an LFO's grid fields allow, across and up.
const GRID_LEAST = 1;
const GRID_MOST = 32;

export type GridLine = { x1: number; y1: number; x2: number; y2: number; solid: boolean; label?: string };

/** The cells of an LFO's grid the editor draws: a stored size held to what its grid fields allow. */
export function gridCells(size: number): number {
  return Number.isFinite(size) ? Math.min(GRID_MOST, Math.max(GRID_LEAST, size)) : GRID_LEAST;
}

/** An LFO's grid: the left border, gridX verticals and gridY + 1 horizontals, each size held to 1..32. */
export function lfoGridLines(gridX: number, gridY: number): GridLine[] {
  const across = gridCells(gridX);
  const up = gridCells(gridY);
  const lines: GridLine[] = [{ x1: GRID_LEFT, y1: 30, x2: GRID_LEFT, y2: PLOT_BOTTOM, solid: true }];
  for (let i = 1; i <= across; i++) {
    const x = GRID_LEFT + (i / across) * PLOT_W;
    lines.push({ x1: x, y1: 30, x2: x, y2: PLOT_BOTTOM, solid: true });
  }
  for (let i = 0; i <= up; i++) {
    const y = PLOT_BOTTOM - (i / up) * PLOT_H;
    lines.push({ x1: GRID_LEFT, y1: y, x2: GRID_LEFT + PLOT_W, y2: y, solid: true });
  }
  return lines;
}

/**
 * The longest time an envelope's canvas spans, in seconds: a longer envelope
 * plays as long as it is, but its canvas stops there, so that every drawn
 * coordinate stays a number the browser can draw.
 */
export const ENV_DRAWN_MOST = 1e6;

/** The horizontal zoom of an envelope's canvas: the time it spans over the curve's own 2.5 s. */
export function envZoom(envLength: number): number {
  return Math.min(envLength, ENV_DRAWN_MOST) / ENV_BASE_DURATION;
}

/** The most time lines an envelope's grid draws. */
export const ENV_GRID_MOST_LINES = 300;

/**
 * The seconds between an envelope's time lines: a quarter second, or, where
 * that would draw more than ENV_GRID_MOST_LINES, the least of 0.5, 1, 2, 5,
 * 10, 20, 50... seconds that draws no more.
 */
export function envGridStep(envLength: number): number {
  const least = envLength / ENV_GRID_MOST_LINES;
  if (!(least > 0.25)) return 0.25;
  const decade = Math.pow(10, Math.floor(Math.log10(least)));
  return [1, 2, 5, 10].map((m) => m * decade).find((step) => step >= least) ?? Infinity;
}

/** An envelope's time lines every envGridStep below envLength (as far as the canvas spans); whole seconds solid and labelled. */
export function envGridLines(envLength: number): GridLine[] {
  const lines: GridLine[] = [];
  const drawn = Math.min(envLength, ENV_DRAWN_MOST);
  const step = envGridStep(drawn);
  for (let k = 1; k <= ENV_GRID_MOST_LINES && k * step < drawn - 1e-9; k++) {
    const t = k * step;
    const x = GRID_LEFT + (t / ENV_BASE_DURATION) * PLOT_W;
    const whole = Math.abs(t - Math.round(t)) < 0.001;
    lines.push({ x1: x, y1: 30, x2: x, y2: PLOT_BOTTOM, solid: whole, label: whole ? `${Math.round(t)}s` : undefined });
  }
  return lines;
}

/** The envLength after the envelope's end moved to x (curve units); never lower. */
export function autoZoomLength(anchors: ReadonlyArray<Anchor>, envLength: number): number {
  if (anchors.length < 2) return envLength;
  const end = anchors[anchors.length - 1].x * ENV_BASE_DURATION;
  if (end <= envLength) return envLength;
  return Math.ceil(end / 0.25 - 1e-9) * 0.25;
}

const fmt = (v: number) => v.toFixed(1);

/** The canvas's curve: the blended samples, or the anchors' segments traced. */
export function canvasCurvePath(anchors: ReadonlyArray<Anchor>, morphedLut: Float32Array | null, showAnchors: boolean): string {
  const parts: string[] = [];
  const at = (x: number, y: number) => {
    parts.push(parts.length === 0 ? "M" : "L", fmt(CURVE_LEFT + x * PLOT_W), fmt(PLOT_BOTTOM - y * PLOT_H));
  };
  if (morphedLut && !showAnchors) {
    for (let k = 0; k < MORPH_LUT_SIZE; k++) at(k / (MORPH_LUT_SIZE - 1), morphedLut[k]);
    return parts.join(" ");
  }
  if (anchors.length < 2) return "";
  for (let i = 0; i + 1 < anchors.length; i++) {
    const a = anchors[i];
    const b = anchors[i + 1];
    if (Math.abs(b.x - a.x) < 1e-5) {
      if (parts.length === 0) at(a.x, a.y);
      at(b.x, b.y);
      continue;
    }
    for (let k = 0; k <= 50; k++) {
      const t = k / 50;
      at(a.x + t * (b.x - a.x), a.y + segmentShape(a.tension, t) * (b.y - a.y));
    }
  }
  return parts.join(" ");
}

export type SegmentHandle = Point & { index: number };
export type AnchorHandle = Point & { index: number; endpoint: boolean };

/** Handles of the sloped segments that are wide and tall enough to bend. */
export function segmentHandles(anchors: ReadonlyArray<Anchor>): SegmentHandle[] {
  const out: SegmentHandle[] = [];
  for (let i = 0; i + 1 < anchors.length; i++) {
    const a = anchors[i];
    const dx = anchors[i + 1].x - a.x;
    const dy = anchors[i + 1].y - a.y;
    if (Math.abs(dx) < 0.01 || Math.abs(dy) < 0.01) continue;
    out.push({ ...toScreen(a.x + 0.5 * dx, a.y + segmentShape(a.tension, 0.5) * dy), index: i });
  }
  return out;
}

export function anchorHandles(anchors: ReadonlyArray<Anchor>): AnchorHandle[] {
  return anchors.map((a, index) => ({ ...toScreen(a.x, a.y), index, endpoint: index === 0 || index === anchors.length - 1 }));
}

// ---- rates ----

export const RATE_COLUMNS: ReadonlyArray<ReadonlyArray<string>> = [
  ["4Bar", "3Bar", "2Bar", "Bar", "1/2"],
  ["1/4", "1/8", "1/16", "1/32", "1/64"],
  ["4Bar D", "3Bar D", "2Bar D", "Bar D", "1/2D"],
  ["1/4D", "1/8D", "1/16D", "1/32D", "1/64D"],
  ["4Bar T", "3Bar T", "2Bar T", "Bar T", "1/2T"],
  ["1/4T", "1/8T", "1/16T", "1/32T", "1/64T"],
];

/** A grid field's typed text: 1..32, or null to ignore it. */
export function gridValue(text: string): number | null {
  const n = Number(text);
  return Number.isInteger(n) && n >= GRID_LEAST && n <= GRID_MOST ? n : null;
}

export function gridStep(current: unknown, delta: number): number {
  const n = typeof current === "number" && Number.isFinite(current) ? current : 1;
  return Math.min(GRID_MOST, Math.max(GRID_LEAST, n + delta));
}
