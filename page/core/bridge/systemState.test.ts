import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createSystemState, receiveSelectedTracks, type PendingGraphState } from "./systemState";
import { initialAppState, useAppStore } from "../store/useAppStore";
import { base64Json, installJuceDouble } from "../../tests/support/juceDouble";
import type { FlowNodeObject, StateDocument } from "./stateDocument";

const store = () => useAppStore.getState();

function node(id: string, type: string, data?: Record<string, unknown>): FlowNodeObject {
  return { id, type, position: { x: 0, y: 0 }, ...(data ? { data } : {}) };
}

const DOCUMENT: StateDocument = {
  nodes: [
    node("comment-1", "comment", { label: "Drums" }),
    node("macro-1", "macro", { label: "Sweep", value: 0.25, midiCC: 128, theme: "ocean" }),
    node("lfo-1", "lfoDrawer", { label: "Wobble", anchors: [{ x: 0, y: 0, tension: 0.5 }], nodeMode: "ENV" }),
    node("control-1", "control", { isBypassed: true }),
    node("knob-1", "knob", { label: "Cutoff", value: 0.4 }),
    node("knob-2", "knob"),
  ],
  edges: [{ id: "edge-macro-1-control-1" }],
  modTableRows: [{ id: "Macro1-0-0" }],
  theme: "ocean",
  selectedSlotId: "slot-a",
  slots: [{ id: "slot-a", name: "A", automationBypassed: false, alwaysVisible: false }],
  showModTable: true,
  showSlotTable: false,
  edgesOnTop: true,
  unsaved: true,
};

function handOff(document: unknown): string {
  return JSON.stringify({ source: "parseReact", dataBase64: base64Json(document) });
}

let pending: PendingGraphState[];
let events: [string, unknown][];
const recorded = ["themeLoaded", "slotsLoaded", "projectUnsaved"];
const record = (event: Event) => events.push([event.type, (event as CustomEvent).detail]);

beforeEach(() => {
  useAppStore.setState(initialAppState());
  pending = [];
  events = [];
  recorded.forEach((name) => window.addEventListener(name, record));
});

afterEach(() => {
  recorded.forEach((name) => window.removeEventListener(name, record));
  vi.restoreAllMocks();
});

function system() {
  return createSystemState((state) => pending.push(state));
}

describe("loading a document", () => {
  it("fills the store, tells the shell and hands the nodes to the canvas", () => {
    system().loadParsedState(handOff(DOCUMENT));

    expect(events).toEqual([
      ["themeLoaded", "ocean"],
      ["slotsLoaded", { slots: DOCUMENT.slots, selectedSlotId: "slot-a", viewport: null }],
      ["projectUnsaved", null],
    ]);
    expect(store()).toMatchObject({ showModTable: true, showSlotSidebar: false, edgesOnTop: true });
    expect(store().modTableRows).toEqual([{ id: "Macro1-0-0" }]);
    expect(store().knobs).toEqual({ "knob-1": { label: "Cutoff", value: 0.4, showModArcs: true } });
    expect(store().macros).toEqual({
      "macro-1": { label: "Sweep", value: 0.25, theme: "ocean", midiCC: 128, showModArcs: true },
    });
    expect(store().controls).toEqual({
      "control-1": { modDepth: 0, isBypassed: true, isReversed: false, isBipolar: false, skew: 0.5 },
    });
    expect(store().comments).toEqual({
      "comment-1": { label: "Drums", color: "#888888", width: 300, height: 200, collapsed: false },
    });
    expect(store().lfos["lfo-1"]).toMatchObject({
      label: "Wobble",
      nodeMode: "ENV",
      mode: "FREE",
      rate: "Bar",
      freeRate: 0.5,
      triggerMidiNoteHigh: 127,
      thumbnailAnchors: [{ x: 0, y: 0, tension: 0.5 }],
    });

    expect(pending).toHaveLength(1);
    expect(pending[0].nodes.map((n) => n.id)).toEqual(DOCUMENT.nodes!.map((n) => n.id));
    expect(pending[0].edges).toEqual(DOCUMENT.edges);
  });

  it("keeps what only the value batch fills, and the display text when the document has none", () => {
    const load = system().loadParsedState;
    load(handOff({ nodes: [node("knob-1", "knob", { value: 0.1 }), node("macro-1", "macro", {})] }));
    store().updateKnob("knob-1", {
      displayValue: "1 dB",
      modDepth: 0.3,
      modArcs: [{ controlId: "control-1", themeId: "ocean", minOffset: 0, maxOffset: 0.3 }],
      modulatedDisplayValue: "4 dB",
    });
    store().updateMacro("macro-1", { modDepth: -0.2 });

    load(handOff({ nodes: [node("knob-1", "knob", { value: 0.2 }), node("macro-1", "macro", {})] }));
    expect(store().knobs["knob-1"]).toMatchObject({
      value: 0.2,
      displayValue: "1 dB",
      modDepth: 0.3,
      modulatedDisplayValue: "4 dB",
    });
    expect(store().knobs["knob-1"].modArcs).toHaveLength(1);
    expect(store().macros["macro-1"].modDepth).toBe(-0.2);

    load(handOff({ nodes: [node("knob-1", "knob", { displayValue: "2 dB" })] }));
    expect(store().knobs["knob-1"].displayValue).toBe("2 dB");
    expect(store().macros).toEqual({});
  });

  it("gives LFO nodes the preset bank, 32 empty slots until a bank arrives", () => {
    const state = system();
    state.loadParsedState(handOff({ nodes: [node("lfo-1", "lfoDrawer", {})] }));
    expect(store().lfos["lfo-1"].presets).toEqual(Array(32).fill(null));
    expect(pending[0].nodes[0].data!.presets).toEqual(Array(32).fill(null));

    const bank = [[{ x: 0, y: 1, tension: 0.5 }], ...Array(31).fill(null)];
    state.receivePresetBank(base64Json(bank));
    state.loadParsedState(handOff({ nodes: [node("lfo-1", "lfoDrawer", {}), node("knob-1", "knob", {})] }));
    expect(store().lfos["lfo-1"].presets).toEqual(bank);
    expect(pending[1].nodes[0].data!.presets).toEqual(bank);
    expect(pending[1].nodes[1].data).toEqual({});
  });

  it("keeps the store's records and rows that a document sent again leaves as they were", () => {
    const state = system();
    state.loadParsedState(handOff(DOCUMENT));
    const first = store();
    const changed = structuredClone(DOCUMENT);
    changed.nodes![1].data!.value = 0.75;
    state.loadParsedState(handOff(changed));

    expect(store().knobs).toBe(first.knobs);
    expect(store().lfos).toBe(first.lfos);
    expect(store().controls).toBe(first.controls);
    expect(store().comments).toBe(first.comments);
    expect(store().modTableRows).toBe(first.modTableRows);
    expect(store().macros).not.toBe(first.macros);
    expect(store().macros["macro-1"].value).toBe(0.75);
  });

  it("empties only the canvas when the hand-off has no document", () => {
    const state = system();
    state.loadParsedState(handOff(DOCUMENT));
    const before = store();
    state.loadParsedState(JSON.stringify({ source: "parseReact" }));
    expect(store()).toBe(before);
    expect(pending[1]).toEqual({ nodes: [], edges: [], modTableRows: [], version: pending[0].version + 1 });
  });

  it("numbers every accepted load one above the last", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const state = system();
    state.loadParsedState(handOff({}));
    state.loadParsedState("{}");
    state.loadParsedState("not json");
    state.loadParsedState(handOff({}));
    const versions = pending.map((p) => p.version);
    expect(versions.slice(1)).toEqual([versions[0] + 1, versions[0] + 2]);
  });
});

describe("a malformed hand-off leaves the page as it was", () => {
  const utf8Broken = btoa(String.fromCharCode(0xff, 0xfe, 0x7b));
  const cases: [string, unknown][] = [
    ["text that is not JSON", "{nodes"],
    ["a JSON array", "[]"],
    ["Base64 that does not decode", JSON.stringify({ dataBase64: "%%%not base64" })],
    ["bytes that are not UTF-8", JSON.stringify({ dataBase64: utf8Broken })],
    ["a document that is not JSON", JSON.stringify({ dataBase64: btoa("{nodes:") })],
    ["a document that is an array", handOff([])],
    ["nodes that are not an array", handOff({ nodes: { a: 1 } })],
    ["a node without an id", handOff({ nodes: [{ type: "knob", data: {} }] })],
    ["a node whose data is text", handOff({ nodes: [node("knob-9", "knob"), { ...node("knob-1", "knob"), data: "x" }] })],
    ["slots that are not records", handOff({ slots: ["slot-a"] })],
    ["a theme that is not text", handOff({ theme: { id: "ocean" } })],
    ["no argument at all", undefined],
  ];

  it.each(cases)("%s", (_, text) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const state = system();
    state.loadParsedState(handOff(DOCUMENT));
    const before = store();
    events = [];

    expect(() => state.loadParsedState(text)).not.toThrow();
    expect(store()).toBe(before);
    expect(events).toEqual([]);
    expect(pending).toHaveLength(1);
    expect(error).toHaveBeenCalledOnce();
    expect(error.mock.calls[0][0]).toBe("[useSystemState] Load Parsed State Failed:");
  });

  it("a preset bank that does not decode to a list keeps the last good one", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const state = system();
    const bank = Array(32).fill([{ x: 1, y: 1, tension: 0.5 }]);
    state.receivePresetBank(base64Json(bank));
    state.receivePresetBank("not base64!");
    state.receivePresetBank(base64Json({ slots: [] }));
    expect(state.presetBank()).toEqual(bank);
    expect(error.mock.calls.map((c) => c[0])).toEqual([
      "[useSystemState] Failed to decode preset bank:",
      "[useSystemState] Failed to decode preset bank:",
    ]);
  });
});

describe("through the native message form", () => {
  it("takes the document as the export's guarded call sends it, quotes and all", () => {
    const juce = installJuceDouble();
    const state = system();
    window.loadParsedState = state.loadParsedState;
    try {
      const label = "it's \"quoted\" \u2028 ü </script>";
      juce.loadState({ nodes: [node("knob-1", "knob", { label })] });
      expect(store().knobs["knob-1"].label).toBe(label);
    } finally {
      delete window.loadParsedState;
    }
  });
});

describe("the host's selected tracks", () => {
  it("replace the store's list, and anything that is not a list is dropped quietly", () => {
    const error = vi.spyOn(console, "error");
    receiveSelectedTracks(base64Json([{ index: 2, name: "Drüms" }]));
    receiveSelectedTracks("***");
    receiveSelectedTracks(base64Json({ index: 3 }));
    expect(store().selectedReaperTracks).toEqual([{ index: 2, name: "Drüms" }]);
    expect(error).not.toHaveBeenCalled();
  });
});
