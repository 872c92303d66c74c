// The page's records of the native state, one per node, keyed by node id, and
// the other shapes the store holds. Fields the document does not carry are
// marked where they come from.

export type ThemeId = string;

// The placeholder nodes a connection drag offers to drop on. The page alone
// makes them and no document carries them: a document that arrives during
// the drag leaves them, with their records, where they are.
export const VIRTUAL_MACRO_ID = "__virtual_macro__";
export const VIRTUAL_LFO_ID = "__virtual_lfo__";
export const VIRTUAL_KNOB_ID = "__virtual_knob__";
const PLACEHOLDER_IDS: readonly string[] = [VIRTUAL_MACRO_ID, VIRTUAL_LFO_ID, VIRTUAL_KNOB_ID];

export function isPlaceholderId(id: string | null | undefined): boolean {
  return typeof id === "string" && PLACEHOLDER_IDS.includes(id);
}

/** A document's records, with the placeholders' records that `held` has and it lacks. */
export function withPlaceholderRecords<T>(held: Record<string, T>, next: Record<string, T>): Record<string, T> {
  let kept = next;
  for (const id of PLACEHOLDER_IDS)
    if (Object.hasOwn(held, id) && !Object.hasOwn(next, id)) kept = { ...kept, [id]: held[id] };
  return kept;
}

/** A document's items, followed by the placeholders that `shown` has and it lacks. */
export function withPlaceholderItems<T extends { id: string }>(shown: readonly T[], next: readonly T[]): readonly T[] {
  const kept = shown.filter((item) => isPlaceholderId(item.id) && !next.some((n) => n.id === item.id));
  return kept.length === 0 ? next : [...next, ...kept];
}

/** One curve point; x and y in 0..1, tension 0.5 is a straight segment. */
export type CurveAnchor = { x: number; y: number; tension: number };

/** A slot of the LFO preset bank: a curve, or null when the slot is empty. */
export type PresetSlot = CurveAnchor[] | null;

export const PRESET_BANK_SIZE = 32;

export function emptyPresetBank(): PresetSlot[] {
  return Array.from({ length: PRESET_BANK_SIZE }, () => null);
}

/** One modulation arc drawn on a knob or macro. */
export type ModArc = { controlId: string; themeId: string; minOffset: number; maxOffset: number };

export type AutomationMode = "trim_read" | "read" | "touch" | "latch" | "latch_preview" | "write";

export interface KnobState {
  label: string;
  value: number;
  theme?: ThemeId;
  /** Display text of the value; kept from the previous record when a document has none. */
  displayValue?: string;
  decimals?: number;
  showModArcs: boolean;
  // From the value batch; kept across documents.
  modDepth?: number;
  modArcs?: ModArc[];
  modulatedDisplayValue?: string;
}

export interface MacroState {
  label: string;
  value: number;
  theme?: ThemeId;
  isMapping?: boolean;
  automationMode?: AutomationMode;
  automationBypassed?: boolean;
  automationLaneVisible?: boolean;
  isMidiLearning?: boolean;
  /** MIDI controller number; 128 means pitch bend. */
  midiCC?: number;
  showModArcs: boolean;
  // From the value batch; kept across documents.
  modDepth?: number;
  modArcs?: ModArc[];
}

export interface ControlState {
  modDepth: number;
  isBypassed: boolean;
  isReversed: boolean;
  isBipolar: boolean;
  skew: number;
  theme?: ThemeId;
  // Set for link nodes the native side announces on their own.
  rangeMin?: number;
  rangeMax?: number;
  isCollapsed?: boolean;
}

export interface LfoState {
  label: string;
  freeRate: number;
  theme?: ThemeId;
  nodeMode: string;
  mode: string;
  rate: string;
  snap: boolean;
  drawMode: string;
  gridX: number;
  gridY: number;
  envLength: number;
  envTimeUnit: string;
  oneshot: boolean;
  triggerPlay: boolean;
  triggerRetrig: boolean;
  triggerGate: boolean;
  triggerMidiNoteLow: number;
  triggerMidiNoteHigh: number;
  morphValue: number;
  morphSnapshots: CurveAnchor[][];
  showAnchors: boolean;
  randomY: boolean;
  isMapping: boolean;
  automationMode?: AutomationMode;
  automationBypassed: boolean;
  automationLaneVisible: boolean;
  isMidiLearning: boolean;
  midiCC?: number;
  isCollapsed: boolean;
  presets: PresetSlot[];
  thumbnailAnchors?: CurveAnchor[];
  /**
   * The curve of the last document taken in, as the document holds it (the
   * editor's own edits never change it): the editor reads it as the
   * document is shown, before its node's data has followed.
   */
  documentAnchors?: CurveAnchor[];
  /** The LFO editor keeps fields of its own here. */
  [editorField: string]: unknown;
}

export interface CommentState {
  label: string;
  color: string;
  theme?: ThemeId;
  width: number;
  height: number;
  collapsed: boolean;
}

/** One slot of the document's "slots", unchanged. */
export interface SlotState {
  id: string;
  name: string | null;
  zoom?: number;
  panX?: number;
  panY?: number;
  automation?: string;
  automationBypassed: boolean;
  alwaysVisible: boolean;
  theme?: ThemeId;
}

/** One row of the document's "modTableRows", unchanged; the table reads its fields. */
export type ModRow = { id: string; [field: string]: unknown };

export type RecordMap<T> = Record<string, T>;

export type NodeRecords = {
  knobs: RecordMap<KnobState>;
  macros: RecordMap<MacroState>;
  controls: RecordMap<ControlState>;
  lfos: RecordMap<LfoState>;
  comments: RecordMap<CommentState>;
};

export type CanvasPoint = { x: number; y: number };
export type ReaperTrack = { index: number; name: string };
export type SelectedNodeIds = { macroIds: string[]; controlIds: string[]; knobIds: string[] };
export type ModTableClick = { macroId: string; controlId: string; paramId: string };
export type PatchBrowserMode = "load" | "save";
/** Page node types of the canvas. */
export type PageNodeType = "macro" | "lfoDrawer" | "control" | "knob" | "comment";
