// What a paste or a patch load costs the page's store: the native side's node
// notices, its document and its value batch each reach the store's
// subscribers (every selector of every mounted component) in one update,
// whatever the number of nodes; and a node's selectors read its own record
// only, so an update costs each node the same whatever the graph's size.
import { act } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { GraphApp } from "./GraphApp";
import { initialAppState, useAppStore, type AppStore } from "../../core/store/useAppStore";
import type { MacroState } from "../../core/store/records";
import { installJuceDouble, type JuceDouble } from "../../tests/support/juceDouble";
import { native, render, renderCanvasNodes } from "../../tests/support/render";
import { node } from "../../tests/support/canvasNodes";
import { MacroNodeComponent } from "../../nodes/MacroNode";
import { lfoRecord } from "../../core/bridge/stateDocument";
import { emptyPresetBank } from "../../core/store/records";
import { base64Json } from "../../tests/support/juceDouble";
// Takes the preset bank into the LFO records.
import "../../lfo/PresetOverlay";

let juce: JuceDouble;

beforeEach(() => {
  juce = installJuceDouble({ functions: ["requestAddComponent", "componentAdded"] });
  useAppStore.setState(initialAppState());
});

/** Runs the native side's calls in one task, with what they cause; resolves with the store updates the subscribers heard. */
async function updatesOf(calls: () => void): Promise<number> {
  let updates = 0;
  const unsubscribe = useAppStore.subscribe(() => void updates++);
  await act(async () => {
    calls();
    await Promise.resolve();
  });
  unsubscribe();
  return updates;
}

const ids = (n: number) => Array.from({ length: n }, (_, i) => `macro-${i}`);

describe.each([10, 500])("a paste of %i macros", { timeout: 60_000 }, (n) => {
  it("reaches the store in 3 updates: its notices, its document and its batch one each", async () => {
    render(<GraphApp activeSlotId={null} />);
    native(() => juce.loadState({ nodes: [] }));

    const notices = await updatesOf(() => {
      for (const [i, id] of ids(n).entries())
        juce.callWindowFunction("handleNodeAdded", JSON.stringify({ id, type: "macro", x: (i % 20) * 200, y: Math.floor(i / 20) * 200, label: id, value: 0.5 }));
    });
    expect(Object.keys(useAppStore.getState().macros)).toHaveLength(n);

    const nodes = ids(n).map((id, i) => node(id, "macro", (i % 20) * 200, Math.floor(i / 20) * 200, { data: { label: id, value: 0.5 } }));
    const document = await updatesOf(() => {
      juce.loadState({ nodes, showModTable: true, slots: [{ id: "slot-a", name: "A" }], selectedSlotId: "slot-a" });
      juce.callWindowFunction("refreshEdges", "[]");
    });
    expect(useAppStore.getState().showModTable).toBe(true);

    const values = Object.fromEntries(ids(n).map((id, i) => [id, i / n]));
    const batch = await updatesOf(() => juce.callWindowFunction("handleReaperParamChangeBatch", JSON.stringify(values)));
    expect(useAppStore.getState().macros[`macro-${n - 1}`].value).toBe((n - 1) / n);

    expect({ notices, document, batch }).toEqual({ notices: 1, document: 1, batch: 1 });
  });
});

describe("the LFO preset bank", () => {
  it("reaches every LFO record in one update, and the same bank again, as each editor asks for it, in none", async () => {
    const lfos = Object.fromEntries(Array.from({ length: 200 }, (_, i) => [`lfo-${i}`, lfoRecord({})]));
    useAppStore.setState({ lfos });
    const bank = emptyPresetBank();
    bank[3] = [{ x: 0, y: 0, tension: 0.5 }];
    const send = () => window.dispatchEvent(new CustomEvent("LFO_PRESET_BANK_UPDATE", { detail: base64Json(bank) }));

    expect(await updatesOf(send)).toBe(1);
    const held = useAppStore.getState().lfos;
    expect(Object.values(held).every((lfo) => lfo.presets[3]?.length === 1)).toBe(true);
    expect(await updatesOf(() => Array.from({ length: 50 }, send))).toBe(0);
    expect(useAppStore.getState().lfos).toBe(held);
  });
});

describe("a drawn macro's selectors", () => {
  // How often one update makes the drawn macros' selectors read each macro's
  // record, for a graph of n macros.
  function readsPerUpdate(n: number): number[] {
    const macro = (i: number): MacroState => ({ label: `M${i}`, value: 0.5, showModArcs: true });
    const macros = Object.fromEntries(ids(n).map((id, i) => [id, macro(i)]));
    native(() => useAppStore.setState({ ...initialAppState(), macros }));
    renderCanvasNodes({ macro: MacroNodeComponent }, ids(n).map((id) => ({ id, type: "macro" })));

    const reads = new Map<string | symbol, number>();
    const count = (id: string | symbol) => reads.set(id, (reads.get(id) ?? 0) + 1);
    const counted = new Proxy(macros, {
      get: (target, id) => (count(id), Reflect.get(target, id)),
      has: (target, id) => (count(id), Reflect.has(target, id)),
      getOwnPropertyDescriptor: (target, id) => (count(id), Reflect.getOwnPropertyDescriptor(target, id)),
      ownKeys: (target) => (count("every id"), Reflect.ownKeys(target)),
    });
    // An update that changes nothing any macro shows.
    native(() => useAppStore.setState({ macros: counted } as Partial<AppStore>));
    return [...reads.keys()].some((id) => !ids(n).includes(String(id))) ? [-1] : ids(n).map((id) => reads.get(id) ?? 0);
  }

  it("read each record a bounded number of times, in a graph of 40 as in one of 4, and never walk the map", () => {
    for (const reads of [readsPerUpdate(4), readsPerUpdate(40)]) {
      expect(Math.min(...reads)).toBeGreaterThan(0);
      expect(Math.max(...reads)).toBeLessThanOrEqual(40);
    }
  });
});
