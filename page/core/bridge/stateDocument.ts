// The editor state document as the native export hands it over, checked and
// turned into the store's node records. Everything here is pure: it reads its
// arguments and returns new values, so a document that fails a check changes
// nothing.
import { decodeBase64Json, isPlainObject } from "./decode";
import {
  emptyPresetBank,
  type CommentState,
  type ControlState,
  type KnobState,
  type LfoState,
  type MacroState,
  type ModRow,
  type NodeRecords,
  type PresetSlot,
  type SlotState,
} from "../store/records";

/** One canvas node as the document gives it (React Flow's node shape). */
export type FlowNodeObject = {
  id: string;
  type: string;
  position: { x: number; y: number };
  data?: Record<string, unknown>;
  style?: Record<string, unknown>;
  className?: string;
  zIndex?: number;
  parentId?: string;
  [field: string]: unknown;
};

export type Viewport = { zoom: number; x?: number; y?: number };

export interface StateDocument {
  nodes?: FlowNodeObject[];
  edges?: unknown[];
  modTableRows?: ModRow[];
  theme?: string;
  selectedSlotId?: string;
  slots?: SlotState[];
  viewport?: Viewport;
  showModTable?: boolean;
  showSlotTable?: boolean;
  showInfoMode?: boolean;
  edgesOnTop?: boolean;
  unsaved?: boolean;
  midiLearnMacroId?: string;
  mappingMacroId?: string;
  slotAutomation?: string;
  slotAutomationBypassed?: boolean;
}

/** What `loadParsedState` was handed: a document, or the request to empty the canvas. */
export type HandOff = { kind: "document"; document: StateDocument } | { kind: "empty" };

export function parseHandOff(text: unknown): HandOff {
  if (typeof text !== "string") throw new TypeError("expected JSON text");
  const handOff = JSON.parse(text);
  if (!isPlainObject(handOff)) throw new TypeError("the hand-off is not an object");
  if (!("dataBase64" in handOff)) return { kind: "empty" };
  return { kind: "document", document: checkDocument(decodeBase64Json(handOff.dataBase64)) };
}

function checkArray(document: Record<string, unknown>, key: string, element?: (value: unknown) => boolean) {
  const value = document[key];
  if (value === undefined || value === null) return;
  if (!Array.isArray(value)) throw new TypeError(`"${key}" is not an array`);
  if (element && !value.every(element)) throw new TypeError(`"${key}" holds a malformed entry`);
}

function isNodeObject(value: unknown): boolean {
  return (
    isPlainObject(value) &&
    typeof value.id === "string" &&
    typeof value.type === "string" &&
    (value.data === undefined || value.data === null || isPlainObject(value.data))
  );
}

/** The document when its parts have the shapes the page relies on; throws otherwise. */
export function checkDocument(value: unknown): StateDocument {
  if (!isPlainObject(value)) throw new TypeError("the document is not an object");
  for (const key of ["theme", "selectedSlotId"])
    if (value[key] !== undefined && value[key] !== null && typeof value[key] !== "string")
      throw new TypeError(`"${key}" is not text`);
  checkArray(value, "nodes", isNodeObject);
  checkArray(value, "edges");
  checkArray(value, "modTableRows", isPlainObject);
  checkArray(value, "slots", (slot) => isPlainObject(slot) && typeof slot.id === "string");
  return value as StateDocument;
}

/** The nodes with every LFO and envelope node's data carrying the preset bank. */
export function attachPresets(nodes: FlowNodeObject[], presets: PresetSlot[]): FlowNodeObject[] {
  return nodes.map((node) =>
    node.type === "lfoDrawer" && isPlainObject(node.data) ? { ...node, data: { ...node.data, presets } } : node,
  );
}

type Data = Record<string, unknown>;

// A field of the node data, or the default when the data lacks it.
function field<T>(data: Data, key: string, fallback: T): T {
  const value = data[key];
  return value === undefined || value === null ? fallback : (value as T);
}

function optional<T>(data: Data, key: string): T | undefined {
  return field<T | undefined>(data, key, undefined);
}

// Optional fields are left out rather than stored as undefined.
function compact<T extends object>(record: T): T {
  for (const key of Object.keys(record) as (keyof T)[]) if (record[key] === undefined) delete record[key];
  return record;
}

export function knobRecord(data: Data, previous?: KnobState): KnobState {
  return compact<KnobState>({
    label: field(data, "label", ""),
    value: field(data, "value", 0),
    theme: optional(data, "theme"),
    displayValue: field(data, "displayValue", previous?.displayValue),
    decimals: optional(data, "decimals"),
    showModArcs: field(data, "showModArcs", true),
    modDepth: previous?.modDepth,
    modArcs: previous?.modArcs,
    modulatedDisplayValue: previous?.modulatedDisplayValue,
  });
}

export function macroRecord(data: Data, previous?: MacroState): MacroState {
  return compact<MacroState>({
    label: field(data, "label", ""),
    value: field(data, "value", 0.5),
    theme: optional(data, "theme"),
    isMapping: optional(data, "isMapping"),
    automationMode: optional(data, "automationMode"),
    automationBypassed: optional(data, "automationBypassed"),
    automationLaneVisible: optional(data, "automationLaneVisible"),
    isMidiLearning: optional(data, "isMidiLearning"),
    midiCC: optional(data, "midiCC"),
    showModArcs: field(data, "showModArcs", true),
    modDepth: previous?.modDepth,
    modArcs: previous?.modArcs,
  });
}

export function controlRecord(data: Data): ControlState {
  return compact<ControlState>({
    modDepth: field(data, "modDepth", 0),
    isBypassed: field(data, "isBypassed", false),
    isReversed: field(data, "isReversed", false),
    isBipolar: field(data, "isBipolar", false),
    skew: field(data, "skew", 0.5),
    theme: optional(data, "theme"),
  });
}

export function lfoRecord(data: Data): LfoState {
  return compact<LfoState>({
    label: field(data, "label", ""),
    freeRate: field(data, "freeRate", 0.5),
    theme: optional(data, "theme"),
    nodeMode: field(data, "nodeMode", "LFO"),
    mode: field(data, "mode", "FREE"),
    rate: field(data, "rate", "Bar"),
    snap: field(data, "snap", false),
    drawMode: field(data, "drawMode", "GATE"),
    gridX: field(data, "gridX", 4),
    gridY: field(data, "gridY", 4),
    envLength: field(data, "envLength", 2.5),
    envTimeUnit: field(data, "envTimeUnit", "MS"),
    oneshot: field(data, "oneshot", false),
    triggerPlay: field(data, "triggerPlay", true),
    triggerRetrig: field(data, "triggerRetrig", false),
    triggerGate: field(data, "triggerGate", false),
    triggerMidiNoteLow: field(data, "triggerMidiNoteLow", 0),
    triggerMidiNoteHigh: field(data, "triggerMidiNoteHigh", 127),
    morphValue: field(data, "morphValue", 0.5),
    morphSnapshots: field(data, "morphSnapshots", []),
    showAnchors: field(data, "showAnchors", true),
    randomY: field(data, "randomY", false),
    isMapping: field(data, "isMapping", false),
    automationMode: optional(data, "automationMode"),
    automationBypassed: field(data, "automationBypassed", false),
    automationLaneVisible: field(data, "automationLaneVisible", false),
    isMidiLearning: field(data, "isMidiLearning", false),
    midiCC: optional(data, "midiCC"),
    isCollapsed: field(data, "isCollapsed", false),
    presets: field(data, "presets", emptyPresetBank()),
    thumbnailAnchors: optional(data, "anchors"),
    documentAnchors: optional(data, "anchors"),
  });
}

export function commentRecord(data: Data): CommentState {
  return compact<CommentState>({
    label: field(data, "label", "Comment"),
    color: field(data, "color", "#888888"),
    theme: optional(data, "theme"),
    width: field(data, "width", 300),
    height: field(data, "height", 200),
    collapsed: field(data, "collapsed", false),
  });
}

/**
 * The five record maps for a document's nodes, each built anew: nodes no longer
 * in the document are gone, and the fields only the value batch fills are
 * carried over from the record of the same id. Nodes without data are skipped.
 */
export function buildNodeRecords(nodes: FlowNodeObject[], previous: NodeRecords): NodeRecords {
  const entries: { [K in keyof NodeRecords]: [string, NodeRecords[K][string]][] } = {
    knobs: [],
    macros: [],
    controls: [],
    lfos: [],
    comments: [],
  };
  const before = <T>(map: Record<string, T>, id: string) => (Object.hasOwn(map, id) ? map[id] : undefined);
  for (const node of nodes) {
    const data = node.data;
    if (!isPlainObject(data)) continue;
    switch (node.type) {
      case "knob":
        entries.knobs.push([node.id, knobRecord(data, before(previous.knobs, node.id))]);
        break;
      case "macro":
        entries.macros.push([node.id, macroRecord(data, before(previous.macros, node.id))]);
        break;
      case "control":
        entries.controls.push([node.id, controlRecord(data)]);
        break;
      case "lfoDrawer":
        entries.lfos.push([node.id, lfoRecord(data)]);
        break;
      case "comment":
        entries.comments.push([node.id, commentRecord(data)]);
        break;
    }
  }
  return {
    knobs: Object.fromEntries(entries.knobs),
    macros: Object.fromEntries(entries.macros),
    controls: Object.fromEntries(entries.controls),
    lfos: Object.fromEntries(entries.lfos),
    comments: Object.fromEntries(entries.comments),
  };
}
