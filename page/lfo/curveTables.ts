// Fixed tables of the LFO and envelope editor: the draw modes with their
// button icons, the modes a random paint picks from, the ready-made shapes of
// the "Basics" tab and the envelope's level-to-dB points.
import type { CurvePoint } from "../nodes/curvePath";

export type Anchor = CurvePoint;

type Triple = readonly [number, number, number];
const toAnchors = (points: ReadonlyArray<Triple>): Anchor[] =>
  points.map(([x, y, tension]) => ({ x, y, tension }));

// Curves that are both a draw mode's icon and a basic shape.
const SINE_SHAPE: ReadonlyArray<Triple> = [[0, 0.5, 0.62], [0.25, 1, 0.38], [0.5, 0.5, 0.62], [0.75, 0, 0.38], [1, 0.5, 0.62]];
const COSINE_SHAPE: ReadonlyArray<Triple> = [[0, 1, 0.38], [0.25, 0.5, 0.62], [0.5, 0, 0.38], [0.75, 0.5, 0.62], [1, 1, 0.38]];
const COSINE_INV_SHAPE: ReadonlyArray<Triple> = [[0, 0, 0.38], [0.25, 0.5, 0.62], [0.5, 1, 0.38], [0.75, 0.5, 0.62], [1, 0, 0.38]];
const TRIANGLE_SHAPE: ReadonlyArray<Triple> = [[0, 0, 0.5], [0.5, 1, 0.5], [1, 0, 0.5]];
const TRIANGLE_DOWN_SHAPE: ReadonlyArray<Triple> = [[0, 1, 0.5], [0.5, 0, 0.5], [1, 1, 0.5]];

export type DrawModeId =
  | "DOT"
  | "RANDOM"
  | "GATE"
  | "TRIANGLE"
  | "TRIANGLE_DOWN"
  | "RAMP_UP"
  | "RAMP_DOWN"
  | "SINE"
  | "SINE_INV"
  | "COSINE"
  | "COSINE_INV"
  | "S_CURVE"
  | "S_CURVE_INV"
  | "STEP_UP"
  | "STEP_DOWN"
  | "STEP_RAMP_UP"
  | "STEP_RAMP_DOWN";

export type DrawMode = { id: DrawModeId; title: string; anchors: Anchor[] };

// The anchors only draw a mode's button and cursor; painting a cell follows
// the painter's own rules (updateActiveCell).
export const DRAW_MODES: ReadonlyArray<DrawMode> = [
  { id: "DOT", title: "Select (no draw)", anchors: toAnchors([[0.45, 0.45, 0.5], [0.55, 0.55, 0.5]]) },
  { id: "RANDOM", title: "Random shape per cell", anchors: toAnchors([[0, 0, 0.5], [0.5, 1, 0.62], [1, 0, 0.38]]) },
  { id: "GATE", title: "Gate", anchors: toAnchors([[0, 0.5, 0.5], [1, 0.5, 0.5]]) },
  { id: "TRIANGLE", title: "Triangle", anchors: toAnchors(TRIANGLE_SHAPE) },
  { id: "TRIANGLE_DOWN", title: "Rev Triangle", anchors: toAnchors(TRIANGLE_DOWN_SHAPE) },
  { id: "RAMP_UP", title: "Ramp Up", anchors: toAnchors([[0, 0, 0.5], [1, 1, 0.5]]) },
  { id: "RAMP_DOWN", title: "Ramp Down", anchors: toAnchors([[0, 1, 0.5], [1, 0, 0.5]]) },
  {
    id: "SINE",
    title: "Sine",
    anchors: toAnchors(SINE_SHAPE),
  },
  {
    id: "SINE_INV",
    title: "Sine Inv",
    anchors: toAnchors([[0, 0.5, 0.62], [0.25, 0, 0.38], [0.5, 0.5, 0.62], [0.75, 1, 0.38], [1, 0.5, 0.62]]),
  },
  {
    id: "COSINE",
    title: "Cosine",
    anchors: toAnchors(COSINE_SHAPE),
  },
  {
    id: "COSINE_INV",
    title: "Cosine Inv",
    anchors: toAnchors(COSINE_INV_SHAPE),
  },
  { id: "S_CURVE", title: "S Curve", anchors: toAnchors([[0, 0, 0.22], [0.5, 0.5, 0.78], [1, 1, 0.22]]) },
  { id: "S_CURVE_INV", title: "S Curve Inv", anchors: toAnchors([[0, 1, 0.22], [0.5, 0.5, 0.78], [1, 0, 0.22]]) },
  {
    id: "STEP_UP",
    title: "Step Up",
    anchors: toAnchors([[0, 0, 0.5], [0.5, 0, 0.5], [0.5, 1, 0.5], [1, 1, 0.5]]),
  },
  {
    id: "STEP_DOWN",
    title: "Step Down",
    anchors: toAnchors([[0, 1, 0.5], [0.5, 1, 0.5], [0.5, 0, 0.5], [1, 0, 0.5]]),
  },
  { id: "STEP_RAMP_UP", title: "Step Ramp Up", anchors: toAnchors([[0, 0, 0.5], [0.5, 0, 0.5], [1, 1, 0.5]]) },
  { id: "STEP_RAMP_DOWN", title: "Step Ramp Down", anchors: toAnchors([[0, 1, 0.5], [0.5, 1, 0.5], [1, 0, 0.5]]) },
];

// What a "RANDOM" paint picks from: every mode that draws something.
export const RANDOM_POOL: ReadonlyArray<DrawModeId> = DRAW_MODES.map((m) => m.id).filter(
  (id) => id !== "DOT" && id !== "RANDOM",
);

export type BasicShape = { id: string; label: string; anchors: Anchor[] };

export const BASIC_SHAPES: ReadonlyArray<BasicShape> = [
  {
    id: "sine",
    label: "Sine",
    anchors: toAnchors(SINE_SHAPE),
  },
  {
    id: "cosine",
    label: "Cosine",
    anchors: toAnchors(COSINE_SHAPE),
  },
  {
    id: "cosine-inv",
    label: "Cosine Inv",
    anchors: toAnchors(COSINE_INV_SHAPE),
  },
  { id: "triangle", label: "Triangle", anchors: toAnchors(TRIANGLE_SHAPE) },
  { id: "rev-triangle", label: "Rev-Triangle", anchors: toAnchors(TRIANGLE_DOWN_SHAPE) },
  { id: "saw-up", label: "Saw Up", anchors: toAnchors([[0, 0, 0.5], [1, 1, 0.5], [1, 0, 0.5]]) },
  { id: "saw-down", label: "Saw Down", anchors: toAnchors([[0, 0, 0.5], [0, 1, 0.5], [1, 0, 0.5]]) },
  { id: "square", label: "Square", anchors: toAnchors([[0, 1, 0.5], [0.5, 1, 0.5], [0.5, 0, 0.5], [1, 0, 0.5]]) },
  { id: "square2", label: "Square2", anchors: toAnchors([[0, 0, 0.5], [0.5, 0, 0.5], [0.5, 1, 0.5], [1, 1, 0.5]]) },
  { id: "flat-mid", label: "Flat 50%", anchors: toAnchors([[0, 0.5, 0.5], [1, 0.5, 0.5]]) },
  { id: "flat-top", label: "Flat 100%", anchors: toAnchors([[0, 1, 0.5], [1, 1, 0.5]]) },
  { id: "flat-bottom", label: "Flat 0%", anchors: toAnchors([[0, 0, 0.5], [1, 0, 0.5]]) },
  {
    id: "s-curve",
    label: "S Curve",
    anchors: toAnchors([[0, 0, 0.22], [0.5, 0.5, 0.78], [1, 1, 0.22], [1, 0, 0.22]]),
  },
  {
    id: "s-curve-inv",
    label: "S Curve Inv",
    anchors: toAnchors([[0, 0, 0.22], [0, 1, 0.22], [0.5, 0.5, 0.78], [1, 0, 0.22]]),
  },
  { id: "tan", label: "Tan", anchors: toAnchors([[0, 0, 0.78], [0.5, 0.5, 0.22], [1, 1, 0.78], [1, 0, 0.78]]) },
  { id: "cotan", label: "Cotan", anchors: toAnchors([[0, 0, 0.78], [0, 1, 0.78], [0.5, 0.5, 0.22], [1, 0, 0.78]]) },
  { id: "fall", label: "Fall", anchors: toAnchors([[0, 0, 0.78], [0, 1, 0.78], [1, 0, 0.78]]) },
  { id: "rise", label: "Rise", anchors: toAnchors([[0, 0, 0.22], [1, 1, 0.78], [1, 0, 0.22]]) },
  {
    id: "half-ramp-down",
    label: "Half Ramp Down",
    anchors: toAnchors([[0, 0, 0.5], [0, 1, 0.5], [0.5, 0, 0.5], [1, 0, 0.5]]),
  },
  {
    id: "half-ramp-up",
    label: "Half Ramp Up",
    anchors: toAnchors([[0, 0, 0.5], [0.5, 0, 0.5], [1, 1, 0.5], [1, 0, 0.5]]),
  },
  {
    id: "step-ramp-down",
    label: "Step Ramp Down",
    anchors: toAnchors([[0, 0, 0.5], [0, 1, 0.5], [0.5, 1, 0.5], [1, 0, 0.5]]),
  },
  {
    id: "step-ramp-up",
    label: "Step Ramp Up",
    anchors: toAnchors([[0, 1, 0.5], [0, 0, 0.5], [0.5, 0, 0.5], [1, 1, 0.5]]),
  },
];

// (level, dB) points of the envelope's level scale.
export const ENV_DB_POINTS: ReadonlyArray<readonly [number, number]> = [
  [0, -120],
  [0.16, -30],
  [0.5, -12],
  [0.84, -3],
  [1, 0],
];
