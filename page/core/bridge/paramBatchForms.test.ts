// The same recorded ticks sent as whole batches and as deltas (written by the
// native side's batch test into tests/fixtures) leave the store in the same
// state after every tick.
import { describe, expect, it } from "vitest";
import { applyParamBatch, parseParamBatch } from "./paramBatch";
import type { AppState } from "../store/useAppStore";
import type { KnobState, LfoState, MacroState } from "../store/records";
import recorded from "../../tests/fixtures/paramBatchTicks.json";

type Row = { full: string | null; delta: string | null };
type Target = Pick<AppState, "knobs" | "macros" | "lfos">;

const rows: Row[] = recorded;

const arc = { controlId: "control-old", themeId: "ocean", minOffset: -0.5, maxOffset: 0.5 };
const knob = (label: string): KnobState => ({
  label,
  value: 0,
  showModArcs: true,
  displayValue: "before",
  modDepth: 0.9,
  modArcs: [arc],
  modulatedDisplayValue: "before*",
});
const macro = (label: string): MacroState => ({ label, value: 0, showModArcs: true, modDepth: 0.9, modArcs: [arc] });

// Every node of the recording, modulated and with texts before the first batch.
function initial(): Target {
  const knobs = Object.fromEntries(["a", "b", "c", "d", "e", "f"].map((n) => [`knob-${n}`, knob(n)]));
  return {
    knobs,
    macros: { "macro-a": macro("a"), "macro-b": macro("b") },
    lfos: { "lfo-a": { freeRate: 0.3 } as LfoState },
  };
}

function apply(state: Target, text: string | null): Target {
  return text === null ? state : { ...state, ...applyParamBatch(state, parseParamBatch(text)) };
}

describe("whole and delta batches", () => {
  it("leave the store in the same state after every recorded tick", () => {
    expect(rows.length).toBeGreaterThan(30);
    let whole = initial();
    let delta = initial();
    rows.forEach((row, tick) => {
      whole = apply(whole, row.full);
      delta = apply(delta, row.delta);
      expect({ tick, ...delta }).toEqual({ tick, ...whole });
    });
    // The recording exercises what the deltas leave out and what they clear.
    const deltas = rows.map((row) => row.delta).filter((text): text is string => text !== null);
    expect(deltas.some((text) => text.includes('"__modDepths__"') && text.includes("null"))).toBe(true);
    expect(deltas.some((text) => text.includes('"__modArcs__"'))).toBe(true);
    expect(deltas.filter((text) => text.includes('"__delta__"')).length).toBeGreaterThan(rows.length / 2);
  });
});
