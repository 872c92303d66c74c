import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { handleReaperParamChangeBatch } from "./useParamSync";
import { initialAppState, useAppStore } from "../store/useAppStore";
import { installJuceDouble } from "../../tests/support/juceDouble";
import type { KnobState, LfoState, MacroState } from "../store/records";

const store = () => useAppStore.getState();
const arc = { controlId: "control-1", themeId: "ocean", minOffset: -0.1, maxOffset: 0.2 };

const KNOB: KnobState = {
  label: "Cutoff",
  value: 0.1,
  showModArcs: true,
  displayValue: "100 Hz",
  modDepth: 0.3,
  modArcs: [arc],
  modulatedDisplayValue: "400 Hz",
};
const MACRO: MacroState = { label: "Sweep", value: 0.5, showModArcs: true, modDepth: 0.2, modArcs: [arc] };

// Through the window function, as the native flush calls it.
function flush(batch: unknown) {
  installJuceDouble().callWindowFunction("handleReaperParamChangeBatch", JSON.stringify(batch));
}

beforeEach(() => {
  useAppStore.setState(initialAppState());
  useAppStore.setState({
    knobs: { "knob-1": KNOB, "knob-2": KNOB },
    macros: { "macro-1": MACRO },
    lfos: { "lfo-1": { freeRate: 0.5 } as LfoState },
  });
  window.handleReaperParamChangeBatch = handleReaperParamChangeBatch;
});

afterEach(() => {
  delete window.handleReaperParamChangeBatch;
  vi.restoreAllMocks();
});

describe("the value batch", () => {
  it("sets values by kind and takes display texts only when the batch has them", () => {
    flush({ "knob-1": 0.6, "knob-2": 0.7, "macro-1": 0.8, "lfo-1": 0.25, __displayValues__: { "knob-2": "7 kHz" } });
    expect(store().knobs["knob-1"]).toMatchObject({ value: 0.6, displayValue: "100 Hz" });
    expect(store().knobs["knob-2"]).toMatchObject({ value: 0.7, displayValue: "7 kHz" });
    expect(store().macros["macro-1"].value).toBe(0.8);
    expect(store().lfos["lfo-1"].freeRate).toBe(0.25);
  });

  it("drops modulation from nodes it names without a depth, and leaves nodes it does not name alone", () => {
    flush({ "knob-1": 0.6, "macro-1": 0.5 });
    expect(store().knobs["knob-1"]).toEqual({ label: "Cutoff", value: 0.6, showModArcs: true, displayValue: "100 Hz" });
    expect(store().macros["macro-1"]).toEqual({ label: "Sweep", value: 0.5, showModArcs: true });
    expect(store().knobs["knob-2"]).toBe(KNOB);
  });

  it("takes depths with their arcs and modulated texts, clearing what the batch lacks", () => {
    flush({
      "knob-1": 0.6,
      __modDepths__: { "knob-1": -0.4, "knob-2": 0.5, "macro-1": 0.1 },
      __modArcs__: { "knob-1": [arc, arc], "macro-1": [] },
      __modulatedDisplayValues__: { "knob-1": "60 Hz" },
    });
    expect(store().knobs["knob-1"]).toMatchObject({ value: 0.6, modDepth: -0.4, modulatedDisplayValue: "60 Hz" });
    expect(store().knobs["knob-1"].modArcs).toHaveLength(2);
    expect(store().knobs["knob-2"]).toEqual({
      label: "Cutoff",
      value: 0.1,
      showModArcs: true,
      displayValue: "100 Hz",
      modDepth: 0.5,
    });
    expect(store().macros["macro-1"]).toMatchObject({ modDepth: 0.1, modArcs: [] });
  });

  it("ignores ids the store does not hold and keys of no node kind, without notifying", () => {
    const before = store();
    const listener = vi.fn();
    const unsubscribe = useAppStore.subscribe(listener);
    flush({
      "knob-9": 1,
      "macro-9": 1,
      "lfo-9": 1,
      "control-1": 1,
      __modDepths__: { "knob-9": 0.5 },
      __displayValues__: { "knob-9": "x" },
    });
    unsubscribe();
    expect(listener).not.toHaveBeenCalled();
    expect(store()).toBe(before);
  });

  it("reaches the store even when display texts hold quotes, backslashes and line breaks", () => {
    flush({ "knob-1": 0.5, __displayValues__: { "knob-1": "it's 5\\6 \"dB\"\n" } });
    expect(store().knobs["knob-1"].displayValue).toBe("it's 5\\6 \"dB\"\n");
  });
});

describe("a delta batch", () => {
  it("changes only the fields it names, and null removes a field", () => {
    flush({ __delta__: true, "knob-1": 0.6, __modulatedDisplayValues__: { "knob-2": null } });
    expect(store().knobs["knob-1"]).toEqual({ ...KNOB, value: 0.6 });
    expect(store().knobs["knob-2"]).toEqual({ ...KNOB, modulatedDisplayValue: undefined });

    flush({ __delta__: true, __displayValues__: { "knob-1": "8 kHz" }, __modArcs__: { "macro-1": null } });
    expect(store().knobs["knob-1"]).toEqual({ ...KNOB, value: 0.6, displayValue: "8 kHz" });
    expect(store().macros["macro-1"]).toEqual({ ...MACRO, modArcs: undefined });
  });

  it("drops a node's depth with its arcs and modulated text on a null depth, and takes a new depth alone", () => {
    flush({ __delta__: true, __modDepths__: { "knob-1": null, "macro-1": null, "knob-2": -0.2 } });
    expect(store().knobs["knob-1"]).toEqual({ label: "Cutoff", value: 0.1, showModArcs: true, displayValue: "100 Hz" });
    expect(store().macros["macro-1"]).toEqual({ label: "Sweep", value: 0.5, showModArcs: true });
    expect(store().knobs["knob-2"]).toEqual({ ...KNOB, modDepth: -0.2 });
  });
});

describe("a malformed batch changes nothing", () => {
  const cases: [string, string][] = [
    ["text that is not JSON", "{'knob-1': 1"],
    ["an array", "[1, 2]"],
    ["a value that is not a number", JSON.stringify({ "knob-1": 0.5, "knob-2": "0.5" })],
    ["a display map that is not an object", JSON.stringify({ "knob-1": 0.5, __displayValues__: "x" })],
    ["a depth that is not a number", JSON.stringify({ "knob-1": 0.5, __modDepths__: { "knob-1": null } })],
    ["arcs that are not a list", JSON.stringify({ __modDepths__: { "knob-1": 0.1 }, __modArcs__: { "knob-1": {} } })],
    ["a delta mark that is not true", JSON.stringify({ __delta__: 1, "knob-1": 0.5 })],
    ["a null display text in a delta", JSON.stringify({ __delta__: true, __displayValues__: { "knob-1": null } })],
  ];

  it.each(cases)("%s", (_, text) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const before = store();
    expect(() => installJuceDouble().callWindowFunction("handleReaperParamChangeBatch", text)).not.toThrow();
    expect(store()).toBe(before);
    expect(error).toHaveBeenCalledOnce();
    expect(error.mock.calls[0][0]).toBe("[GraphApp] Failed to handle Reaper Param Change Batch:");
  });
});
