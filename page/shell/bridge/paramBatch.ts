// The per-tick batch of live values from the native side: node id to value,
// plus maps of display texts, modulation depths, modulated display texts and
// modulation arcs. A batch is checked whole before anything is applied, and
// applied to the store in one step.
import { isPlainObject } from "./decode";
import type { AppState } from "../store/useAppStore";
import { mergeRecord } from "../store/useAppStore";
import type { KnobState, MacroState, ModArc } from "../store/records";

export type ParamBatch = {
  values: [string, number][];
  displayValues: Record<string, string>;
  modDepths: Record<string, number>;
  modulatedDisplayValues: Record<string, string>;
  modArcs: Record<string, ModArc[]>;
};

const MAP_KEYS = ["__displayValues__", "__modDepths__", "__modArcs__", "__modulatedDisplayValues__"];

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

/** The batch from its JSON text; throws when any part of it has the wrong shape. */
export function parseParamBatch(text: unknown): ParamBatch {
  if (typeof text !== "string") throw new TypeError("expected JSON text");
  const batch = JSON.parse(text);
  if (!isPlainObject(batch)) throw new TypeError("the batch is not an object");
  const values: [string, number][] = [];
  for (const [id, value] of Object.entries(batch)) {
    if (MAP_KEYS.includes(id)) continue;
    if (typeof value !== "number") throw new TypeError(`the value of ${id} is not a number`);
    values.push([id, value]);
  }
  return {
    values,
    displayValues: map(batch, "__displayValues__", isText),
    modDepths: map(batch, "__modDepths__", isNumber),
    modulatedDisplayValues: map(batch, "__modulatedDisplayValues__", isText),
    modArcs: map(batch, "__modArcs__", Array.isArray),
  };
}

type BatchTarget = Pick<AppState, "knobs" | "macros" | "lfos">;

const own = (map: object, id: string) => Object.hasOwn(map, id);
const entry = <T>(map: Record<string, T>, id: string) => (own(map, id) ? map[id] : undefined);

/**
 * The store fields the batch changes, or the state itself when it changes
 * nothing (ids the store does not hold are passed over):
 * 1. values: a knob's value (and its display text when the batch has one), a
 *    macro's value, an LFO's free rate;
 * 2. a knob or macro with a value but no depth in this batch loses its depth,
 *    arcs and modulated display text;
 * 3. a knob or macro with a depth takes it, with its arcs and modulated
 *    display text from this batch (absent ones are removed).
 */
export function applyParamBatch<S extends BatchTarget>(state: S, batch: ParamBatch): S | Partial<BatchTarget> {
  const knobs: Record<string, KnobState> = {};
  const macros: Record<string, MacroState> = {};
  const lfos: BatchTarget["lfos"] = {};
  const knob = (id: string) => entry(knobs, id) ?? entry(state.knobs, id);
  const macro = (id: string) => entry(macros, id) ?? entry(state.macros, id);

  for (const [id, value] of batch.values) {
    if (id.startsWith("knob")) {
      const record = knob(id);
      if (!record) continue;
      const displayValue = entry(batch.displayValues, id);
      knobs[id] = displayValue === undefined ? { ...record, value } : { ...record, value, displayValue };
    } else if (id.startsWith("macro")) {
      const record = macro(id);
      if (record) macros[id] = { ...record, value };
    } else if (id.startsWith("lfo")) {
      const record = entry(lfos, id) ?? entry(state.lfos, id);
      if (record) lfos[id] = { ...record, freeRate: value };
    }
  }

  for (const [id] of batch.values) {
    if (own(batch.modDepths, id)) continue;
    if (id.startsWith("knob")) {
      const record = knob(id);
      if (record)
        knobs[id] = mergeRecord(record, { modDepth: undefined, modArcs: undefined, modulatedDisplayValue: undefined });
    } else if (id.startsWith("macro")) {
      const record = macro(id);
      if (record) macros[id] = mergeRecord(record, { modDepth: undefined, modArcs: undefined });
    }
  }

  for (const [id, modDepth] of Object.entries(batch.modDepths)) {
    const modArcs = entry(batch.modArcs, id);
    if (id.startsWith("knob")) {
      const record = knob(id);
      if (record)
        knobs[id] = mergeRecord(record, {
          modDepth,
          modArcs,
          modulatedDisplayValue: entry(batch.modulatedDisplayValues, id),
        });
    } else if (id.startsWith("macro")) {
      const record = macro(id);
      if (record) macros[id] = mergeRecord(record, { modDepth, modArcs });
    }
  }

  const changes: Partial<BatchTarget> = {};
  if (Object.keys(knobs).length > 0) changes.knobs = { ...state.knobs, ...knobs };
  if (Object.keys(macros).length > 0) changes.macros = { ...state.macros, ...macros };
  if (Object.keys(lfos).length > 0) changes.lfos = { ...state.lfos, ...lfos };
  return Object.keys(changes).length > 0 ? changes : state;
}
