// The per-tick batch of live values from the native side: node id to value,
// plus maps of display texts, modulation depths, modulated display texts and
// modulation arcs. A batch is checked whole before anything is applied, and
// applied to the store in one step.
//
// Two forms: a full batch states everything about each node it names (the
// first batch after a document, and whenever the native side has lost track
// of what the page holds); a delta batch, marked "__delta__", names only the
// fields that changed since the batch before, with null for a field that
// went.
import { isPlainObject } from "./decode";
import type { AppState } from "../store/useAppStore";
import { mergeRecord } from "../store/useAppStore";
import type { KnobState, MacroState, ModArc } from "../store/records";

export type ParamBatch = {
  delta: boolean;
  values: [string, number][];
  displayValues: Record<string, string>;
  /** null only in a delta batch: the node is no longer modulated. */
  modDepths: Record<string, number | null>;
  /** null only in a delta batch: the field went. */
  modulatedDisplayValues: Record<string, string | null>;
  modArcs: Record<string, ModArc[] | null>;
};

const DELTA_KEY = "__delta__";
const MAP_KEYS = ["__displayValues__", "__modDepths__", "__modArcs__", "__modulatedDisplayValues__", DELTA_KEY];

function map<T>(batch: Record<string, unknown>, key: string, valid: (value: unknown) => boolean): Record<string, T> {
  const value = batch[key];
  if (value === undefined) return {};
  if (!isPlainObject(value)) throw new TypeError(`"${key}" is not an object`);
  for (const [id, entry] of Object.entries(value))
    if (!valid(entry)) throw new TypeError(`"${key}" holds a malformed entry for ${id}`);
  return value as Record<string, T>;
}

const isNumber = (value: unknown) => typeof value === "number";
const isText = (value: unknown) => typeof value === "string";
const orNull = (valid: (value: unknown) => boolean, delta: boolean) => (value: unknown) =>
  valid(value) || (delta && value === null);

/** The batch from its JSON text; throws when any part of it has the wrong shape. */
export function parseParamBatch(text: unknown): ParamBatch {
  if (typeof text !== "string") throw new TypeError("expected JSON text");
  const batch = JSON.parse(text);
  if (!isPlainObject(batch)) throw new TypeError("the batch is not an object");
  const delta = batch[DELTA_KEY] === true;
  if (!delta && batch[DELTA_KEY] !== undefined) throw new TypeError(`"${DELTA_KEY}" is not true`);
  const values: [string, number][] = [];
  for (const [id, value] of Object.entries(batch)) {
    if (MAP_KEYS.includes(id)) continue;
    if (typeof value !== "number") throw new TypeError(`the value of ${id} is not a number`);
    values.push([id, value]);
  }
  return {
    delta,
    values,
    displayValues: map(batch, "__displayValues__", isText),
    modDepths: map(batch, "__modDepths__", orNull(isNumber, delta)),
    modulatedDisplayValues: map(batch, "__modulatedDisplayValues__", orNull(isText, delta)),
    modArcs: map(batch, "__modArcs__", orNull(Array.isArray, delta)),
  };
}

type BatchTarget = Pick<AppState, "knobs" | "macros" | "lfos">;

const own = (map: object, id: string) => Object.hasOwn(map, id);
const entry = <T>(map: Record<string, T>, id: string) => (own(map, id) ? map[id] : undefined);

/**
 * The store fields the batch changes, or the state itself when it changes
 * nothing (ids the store does not hold are passed over). A full batch:
 * 1. values: a knob's value (and its display text when the batch has one), a
 *    macro's value, an LFO's free rate;
 * 2. a knob or macro with a value but no depth in this batch loses its depth,
 *    arcs and modulated display text;
 * 3. a knob or macro with a depth takes it, with its arcs and modulated
 *    display text from this batch (absent ones are removed).
 */
export function applyParamBatch<S extends BatchTarget>(state: S, batch: ParamBatch): S | Partial<BatchTarget> {
  return batch.delta ? applyDelta(state, batch) : applyFull(state, batch);
}

type LfoRecord = BatchTarget["lfos"][string];

/** How one batch entry changes a node's record, per kind of node; a kind left out is passed over. */
type RecordUpdate = {
  knob?: (record: KnobState) => KnobState;
  macro?: (record: MacroState) => MacroState;
  lfo?: (record: LfoRecord) => LfoRecord;
};

/**
 * The records one batch changes, built up entry by entry: each update goes
 * to the node the id names (by its prefix), to the record as this batch left
 * it so far, or else as the store holds it; ids the store does not hold are
 * passed over.
 */
function batchChanges<S extends BatchTarget>(state: S) {
  const knobs: Record<string, KnobState> = {};
  const macros: Record<string, MacroState> = {};
  const lfos: BatchTarget["lfos"] = {};

  const update = (id: string, how: RecordUpdate) => {
    if (id.startsWith("knob")) {
      const record = entry(knobs, id) ?? entry(state.knobs, id);
      if (record && how.knob) knobs[id] = how.knob(record);
    } else if (id.startsWith("macro")) {
      const record = entry(macros, id) ?? entry(state.macros, id);
      if (record && how.macro) macros[id] = how.macro(record);
    } else if (id.startsWith("lfo")) {
      const record = entry(lfos, id) ?? entry(state.lfos, id);
      if (record && how.lfo) lfos[id] = how.lfo(record);
    }
  };

  /** The store fields changed, or the state itself when nothing changed. */
  const result = (): S | Partial<BatchTarget> => {
    const changes: Partial<BatchTarget> = {};
    if (Object.keys(knobs).length > 0) changes.knobs = { ...state.knobs, ...knobs };
    if (Object.keys(macros).length > 0) changes.macros = { ...state.macros, ...macros };
    if (Object.keys(lfos).length > 0) changes.lfos = { ...state.lfos, ...lfos };
    return Object.keys(changes).length > 0 ? changes : state;
  };

  return { update, result };
}

const unset = <T>(value: T | null | undefined) => (value === null ? undefined : value);

/** A value entry: a knob's value (with its display text when given), a macro's value, an LFO's free rate. */
function valueUpdate(value: number, displayValue?: string): RecordUpdate {
  return {
    knob: (record) => (displayValue === undefined ? { ...record, value } : { ...record, value, displayValue }),
    macro: (record) => ({ ...record, value }),
    lfo: (record) => ({ ...record, freeRate: value }),
  };
}

/** Modulation fields of knobs and macros; the modulated display text is a knob's only. */
function modulationUpdate(fields: {
  modDepth?: number;
  modArcs?: ModArc[];
  modulatedDisplayValue?: string;
}): RecordUpdate {
  const { modulatedDisplayValue, ...shared } = fields;
  const knobFields = "modulatedDisplayValue" in fields ? { ...shared, modulatedDisplayValue } : shared;
  return {
    knob: (record) => mergeRecord(record, knobFields),
    macro: Object.keys(shared).length > 0 ? (record) => mergeRecord(record, shared) : undefined,
  };
}

const cleared = { modDepth: undefined, modArcs: undefined, modulatedDisplayValue: undefined };

/**
 * A delta batch: each field it names replaces the store's (null removes it);
 * a null depth removes the depth with the arcs and the modulated display
 * text. Display texts go to knobs, modulated display texts to knobs only, as
 * in a full batch.
 */
function applyDelta<S extends BatchTarget>(state: S, batch: ParamBatch): S | Partial<BatchTarget> {
  const changes = batchChanges(state);
  for (const [id, value] of batch.values) changes.update(id, valueUpdate(value));
  for (const [id, displayValue] of Object.entries(batch.displayValues))
    changes.update(id, { knob: (record) => ({ ...record, displayValue }) });
  for (const [id, modDepth] of Object.entries(batch.modDepths))
    changes.update(id, modulationUpdate(modDepth === null ? cleared : { modDepth }));
  for (const [id, modulatedDisplayValue] of Object.entries(batch.modulatedDisplayValues))
    changes.update(id, modulationUpdate({ modulatedDisplayValue: unset(modulatedDisplayValue) }));
  for (const [id, modArcs] of Object.entries(batch.modArcs))
    changes.update(id, modulationUpdate({ modArcs: unset(modArcs) }));
  return changes.result();
}

function applyFull<S extends BatchTarget>(state: S, batch: ParamBatch): S | Partial<BatchTarget> {
  const changes = batchChanges(state);
  for (const [id, value] of batch.values) changes.update(id, valueUpdate(value, entry(batch.displayValues, id)));
  for (const [id] of batch.values) if (!own(batch.modDepths, id)) changes.update(id, modulationUpdate(cleared));
  for (const [id, modDepth] of Object.entries(batch.modDepths))
    changes.update(
      id,
      modulationUpdate({
        modDepth: unset(modDepth),
        modArcs: unset(entry(batch.modArcs, id)),
        modulatedDisplayValue: unset(entry(batch.modulatedDisplayValues, id)),
      }),
    );
  return changes.result();
}
