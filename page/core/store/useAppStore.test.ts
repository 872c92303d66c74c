import { beforeEach, describe, expect, it, vi } from "vitest";
import { holdStoreUpdates, holdStoreUpdatesForTask, initialAppState, mergeRecord, useAppStore, withStoreUpdatesHeld, type AppStore } from "./useAppStore";
import type { SlotState } from "./records";

const store = () => useAppStore.getState();

function slot(id: string): SlotState {
  return { id, name: id.toUpperCase(), automationBypassed: false, alwaysVisible: false };
}

beforeEach(() => {
  useAppStore.setState(initialAppState());
  useAppStore.setState({
    knobs: { "knob-1": { label: "Cutoff", value: 0.2, showModArcs: true, modDepth: 0.1, displayValue: "20 Hz" } },
    macros: { "macro-1": { label: "M", value: 0.5, showModArcs: true } },
    controls: { "control-1": { modDepth: 0, isBypassed: false, isReversed: false, isBipolar: false, skew: 0.5 } },
    slots: [slot("slot-a"), slot("slot-b"), slot("slot-c")],
  });
});

describe("actions aimed at ids the store does not hold", () => {
  const cases: [string, (s: AppStore) => void][] = [
    ["setKnobValue", (s) => s.setKnobValue("knob-x", 1, "x")],
    ["setMacroValue", (s) => s.setMacroValue("macro-x", 1)],
    ["updateKnob", (s) => s.updateKnob("knob-x", { label: "x" })],
    ["updateMacro", (s) => s.updateMacro("macro-x", { label: "x" })],
    ["updateControl", (s) => s.updateControl("control-x", { skew: 1 })],
    ["updateLfo", (s) => s.updateLfo("lfo-x", { freeRate: 1 })],
    ["updateSlot", (s) => s.updateSlot("slot-x", { name: "x" })],
    ["removeSlot", (s) => s.removeSlot("slot-x")],
    ["an inherited name", (s) => s.updateKnob("constructor", { label: "x" })],
  ];

  it.each(cases)("%s changes nothing and notifies no one", (_, action) => {
    const before = store();
    const listener = vi.fn();
    const unsubscribe = useAppStore.subscribe(listener);
    action(before);
    unsubscribe();
    expect(listener).not.toHaveBeenCalled();
    expect(store()).toBe(before);
  });
});

describe("record updates", () => {
  it("merge into a new record and map, clearing fields given as undefined", () => {
    const before = store().knobs;
    store().updateKnob("knob-1", { label: "Res", modDepth: undefined });
    const after = store().knobs;
    expect(after).not.toBe(before);
    expect(after["knob-1"]).toEqual({ label: "Res", value: 0.2, showModArcs: true, displayValue: "20 Hz" });
    expect("modDepth" in after["knob-1"]).toBe(false);
    expect(before["knob-1"].label).toBe("Cutoff");
  });

  it("merge field by field in the record's order, keeping the record itself when nothing changes", () => {
    type R = { a?: number; b?: number; c?: number };
    const record: R = { a: 1, b: 2 };
    const cases: [string, Partial<R>, R | "same"][] = [
      ["a changed field keeps its place", { a: 5 }, { a: 5, b: 2 }],
      ["a new field goes last", { c: 3, a: 1 }, { a: 1, b: 2, c: 3 }],
      ["undefined removes a field", { a: undefined }, { b: 2 }],
      ["the same values", { a: 1, b: 2 }, "same"],
      ["undefined for a field it lacks", { c: undefined }, "same"],
      ["nothing", {}, "same"],
    ];
    for (const [what, partial, expected] of cases) {
      const merged = mergeRecord(record, partial);
      if (expected === "same") expect(merged, what).toBe(record);
      else {
        expect(merged, what).not.toBe(record);
        expect(Object.entries(merged), what).toEqual(Object.entries(expected));
      }
    }
    expect(record).toEqual({ a: 1, b: 2 });
  });

  it("set a knob's value with or without its display text", () => {
    store().setKnobValue("knob-1", 0.7);
    expect(store().knobs["knob-1"]).toMatchObject({ value: 0.7, displayValue: "20 Hz" });
    store().setKnobValue("knob-1", 0.9, "90 Hz");
    expect(store().knobs["knob-1"]).toMatchObject({ value: 0.9, displayValue: "90 Hz" });
  });
});

describe("slots", () => {
  it("reorder by the id list, dropping slots it omits and skipping ids of no slot", () => {
    store().reorderSlots(["slot-c", "slot-x", "slot-a"]);
    expect(store().slots.map((s) => s.id)).toEqual(["slot-c", "slot-a"]);
  });

  it("update and remove by id", () => {
    store().updateSlot("slot-b", { name: "Drums" });
    store().removeSlot("slot-a");
    expect(store().slots.map((s) => [s.id, s.name])).toEqual([
      ["slot-b", "Drums"],
      ["slot-c", "SLOT-C"],
    ]);
  });
});

describe("patch browser", () => {
  it("opens in load mode without origin unless told, and closing forgets the preview image", () => {
    store().openPatchBrowser();
    expect(store()).toMatchObject({ showPatchBrowser: true, patchBrowserMode: "load", patchBrowserOrigin: null });
    store().openPatchBrowser({ x: 5, y: 6 }, "save");
    useAppStore.setState({ patchPreviewImage: "data:image/png;base64,AAAA" });
    expect(store()).toMatchObject({ patchBrowserMode: "save", patchBrowserOrigin: { x: 5, y: 6 } });
    store().closePatchBrowser();
    expect(store()).toMatchObject({ showPatchBrowser: false, patchBrowserOrigin: null, patchPreviewImage: null });
  });
});

describe("interaction state", () => {
  it("starts every connection drag with a fresh set of connected nodes", () => {
    store().setConnectingSource("macro-1", "macro");
    const first = store().connectingAlreadyConnected;
    first.add("knob-1");
    store().setConnectingTarget("knob-1", "knob");
    expect(store().connectingAlreadyConnected).not.toBe(first);
    expect(store().connectingAlreadyConnected.size).toBe(0);
    expect(store()).toMatchObject({ connectingNodeId: "knob-1", connectingSourceType: "macro", connectingTargetType: "knob" });
  });

  it("sets one setting without losing the others", () => {
    store().setGlobalSettings({ smallGrid: true, tagCategory: "music" });
    store().setGlobalSetting("autoFlow", true);
    expect(store().globalSettings).toEqual({ smallGrid: true, tagCategory: "music", autoFlow: true });
  });
});

describe("held updates", () => {
  it("tell the subscribers once, when the last hold ends, from the state before the first change; nothing when nothing changed", async () => {
    const heard: [number, number][] = [];
    const unsubscribe = useAppStore.subscribe((state, previous) => heard.push([state.documentVersion, previous.documentVersion]));
    const bump = () => useAppStore.setState((s) => ({ documentVersion: s.documentVersion + 1 }));

    const release = holdStoreUpdates();
    withStoreUpdatesHeld(() => [bump(), bump()]);
    bump();
    expect(heard).toEqual([]);
    release();
    release();
    expect(heard).toEqual([[3, 0]]);

    withStoreUpdatesHeld(() => store().setMacroValue("macro-x", 1));
    holdStoreUpdatesForTask();
    bump();
    holdStoreUpdatesForTask();
    bump();
    expect(heard).toEqual([[3, 0]]);
    await Promise.resolve();
    unsubscribe();
    expect(heard).toEqual([[3, 0], [5, 3]]);
  });
});
