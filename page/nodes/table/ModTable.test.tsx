import { beforeEach, describe, expect, it } from "vitest";
import { installJuceDouble, type JuceDouble } from "../../tests/support/juceDouble";
import { click, fire, mouse, native, render } from "../../tests/support/render";
import { initialAppState, useAppStore } from "../../core/store/useAppStore";
import type { LfoState, ModRow } from "../../core/store/records";
import { ModTable } from "./ModTable";
import { chooseLfoRate } from "./lfoModeChange";

let juce: JuceDouble;

const ROWS: ModRow[] = [
  { id: "Macro1-0-0", macro: "Sweep", macroId: "macro-a", isLfoMacro: false, controlId: "control-a", param: "Cutoff", paramId: "knob-a", macroTheme: "ocean", paramTheme: "forest" },
  { id: "Macro1-1-1", macro: "Sweep", macroId: "macro-a", isLfoMacro: false, controlId: "control-b", param: "Other", isDestMacro: true, isDestLfo: false, destMacroId: "macro-b" },
  { id: "LFO1-1-2", macro: "Wobble", macroId: "lfo-a", isLfoMacro: true, controlId: "control-c", param: "Rate", isDestMacro: true, isDestLfo: true, destMacroId: "lfo-b" },
  { id: "orphan-UnAssigned-3", macro: "---", isLfoMacro: false, controlId: "control-d", param: "Res", paramId: "knob-b" },
  { id: "Macro2-4", macro: "Idle", macroId: "macro-b", isLfoMacro: false, param: "---" },
];

const lfo = (partial: Partial<LfoState>): LfoState => ({ label: "LFO", freeRate: 0.3, mode: "FREE", rate: "", ...partial }) as LfoState;
const link = { modDepth: 0.5, skew: 0.5, isBipolar: false, isReversed: false, isBypassed: false };

function seed(rows: ModRow[] = ROWS) {
  native(() =>
    useAppStore.setState({
      ...initialAppState(),
      modTableRows: rows,
      macros: { "macro-a": { label: "Sweep", value: 0.4, showModArcs: false }, "macro-b": { label: "Other", value: 0.1, showModArcs: false } },
      lfos: {
        "lfo-a": lfo({ label: "Wobble", thumbnailAnchors: [{ x: 0, y: 0.5, tension: 0.5 }, { x: 1, y: 0.5, tension: 0.5 }] }),
        "lfo-b": lfo({ label: "Rate", mode: "SYNC" }),
      },
      knobs: { "knob-a": { label: "Cutoff", value: 0.2, showModArcs: false, modDepth: 0.3 }, "knob-b": { label: "Res", value: 0.6, showModArcs: false } },
      controls: { "control-a": link, "control-b": link, "control-c": link, "control-d": link },
    }),
  );
}

const rowEl = (root: ParentNode, id: string) => root.querySelector(`[data-row-id="${id}"]`) as HTMLElement;
const lit = (root: ParentNode) => [...root.querySelectorAll(".modtable-row.highlighted")].map((r) => r.getAttribute("data-row-id"));

beforeEach(() => {
  juce = installJuceDouble();
  seed();
});

describe("modulation table", () => {
  it("is closed at zero width, and says so when there are no rows", () => {
    const closed = render(<ModTable isOpen={false} />).container;
    expect((closed.firstChild as HTMLElement).style.width).toBe("0px");
    expect(closed.textContent).toBe("");
    seed([]);
    const empty = render(<ModTable isOpen />).container;
    expect((empty.firstChild as HTMLElement).style.width).toBe("480px");
    expect(empty.textContent).toContain("No modulations yet.Connect macro nodes to controls to create modulations.");
  });

  it("gives every row the LFO column once one row has an LFO source", () => {
    const root = render(<ModTable isOpen />).container;
    expect((root.firstChild as HTMLElement).style.width).toBe("544px");
    expect([...root.querySelectorAll(".modtable-headings > div")].map((h) => h.textContent)).toEqual(["Macro", "LFO", "Range", "Bi", "Dir", "Dest", "Byp"]);
    for (const row of ROWS) expect(rowEl(root, row.id).querySelectorAll(":scope > .modtable-cell")).toHaveLength(7);
    expect(rowEl(root, "LFO1-1-2").querySelector(".lfo-mini-thumbnail path")!.getAttribute("d")).toContain("M 2.0 15.0");
    expect(rowEl(root, "Macro1-0-0").querySelector(".modtable-lfo")!.textContent).toBe("—");
  });

  it("shows an orphan row's --- centred with no source control, but its link and destination", () => {
    const root = render(<ModTable isOpen />).container;
    const orphan = rowEl(root, "orphan-UnAssigned-3");
    const source = orphan.querySelector(".modtable-source")!;
    expect(source.querySelector(".modtable-text.centred")!.textContent).toBe("---");
    expect(source.querySelector(".hslider-track, .lfo-macro-control")).toBeNull();
    expect(orphan.querySelector(".modtable-range .hslider-track")).not.toBeNull();
    expect(orphan.querySelectorAll(".control-toggle")).toHaveLength(3);
    expect(orphan.querySelector(".modtable-dest .node-label")!.textContent).toBe("Res");
    // A source without a destination leaves the last five cells empty.
    const lone = rowEl(root, "Macro2-4");
    expect([...lone.querySelectorAll(":scope > .modtable-cell")].slice(2).every((c) => c.childElementCount === 0)).toBe(true);
  });

  it("carries each part's theme on its cells", () => {
    const root = render(<ModTable isOpen />).container;
    const row = rowEl(root, "Macro1-0-0");
    expect(row.querySelector(".modtable-source")!.getAttribute("data-theme")).toBe("ocean");
    expect(row.querySelector(".modtable-dest")!.getAttribute("data-theme")).toBe("forest");
    expect(row.querySelector(".modtable-range")!.hasAttribute("data-theme")).toBe(false);
  });

  it("lights rows of the canvas selection, and a clicked row stays lit and selects its nodes", () => {
    const root = render(<ModTable isOpen />).container;
    native(() => useAppStore.getState().setSelectedNodeIds({ macroIds: ["macro-b"], controlIds: [], knobIds: [] }));
    expect(lit(root)).toEqual(["Macro1-1-1", "Macro2-4"]);
    native(() => useAppStore.getState().setSelectedNodeIds({ macroIds: [], controlIds: [], knobIds: ["knob-a"] }));
    expect(lit(root)).toEqual(["Macro1-0-0"]);

    fire(rowEl(root, "orphan-UnAssigned-3").querySelector(".control-toggle")!, mouse("mousedown"));
    expect(useAppStore.getState().modTableClickedRow).toEqual({ macroId: "", controlId: "control-d", paramId: "knob-b" });
    native(() => useAppStore.getState().setSelectedNodeIds({ macroIds: [], controlIds: ["control-d"], knobIds: ["knob-b"] }));
    native(() => useAppStore.getState().setSelectedNodeIds({ macroIds: [], controlIds: [], knobIds: [] }));
    expect(lit(root)).toEqual(["orphan-UnAssigned-3"]);
  });

  it("sends gesture events from value sliders but not from the depth slider", () => {
    const root = render(<ModTable isOpen />).container;
    const row = rowEl(root, "Macro1-0-0");
    juce.sent.length = 0;
    const press = (el: Element) => {
      fire(el, mouse("mousedown", { clientX: 0 }));
      fire(window, mouse("mouseup"));
    };
    press(row.querySelector(".modtable-range .hslider-track")!);
    expect(juce.names()).toEqual(["CONTROL_MOD_DEPTH_CHANGED"]);
    juce.sent.length = 0;
    press(row.querySelector(".modtable-source .hslider-track")!);
    expect(juce.sent).toEqual([
      { eventId: "PARAM_EDIT_STARTED", payload: { nodeType: "macro", parentId: "macro-a" } },
      { eventId: "REACT_PARAM_CHANGED", payload: { nodeType: "macro", parentId: "macro-a", val: 0 } },
      { eventId: "PARAM_EDIT_ENDED", payload: { nodeType: "macro", parentId: "macro-a" } },
    ]);
    juce.sent.length = 0;
    press(row.querySelector(".modtable-dest .hslider-track")!);
    expect(juce.names()).toEqual(["PARAM_EDIT_STARTED", "REACT_PARAM_CHANGED", "PARAM_EDIT_ENDED"]);
    expect(juce.events("REACT_PARAM_CHANGED")).toEqual([{ nodeType: "knob", parentId: "knob-a", val: 0 }]);
  });

  it("shows the knob's modulation over its destination slider, and an LFO destination's free rate", () => {
    const root = render(<ModTable isOpen />).container;
    expect(rowEl(root, "Macro1-0-0").querySelector(".modtable-dest .hslider-overlay")).not.toBeNull();
    const lfoDest = rowEl(root, "LFO1-1-2").querySelector(".modtable-dest .hslider-track")!;
    juce.sent.length = 0;
    fire(lfoDest, mouse("mousedown", { clientX: 0 }));
    fire(window, mouse("mouseup"));
    expect(juce.sent).toEqual([{ eventId: "LFO_PROP_CHANGED", payload: { nodeId: "lfo-b", prop: "freeRate", val: 0 } }]);
  });
});

describe("LFO source control", () => {
  it("switches a free LFO to sync before the rate it is given, and shows 1/4 without a rate", () => {
    const root = render(<ModTable isOpen />).container;
    const control = rowEl(root, "LFO1-1-2").querySelector(".lfo-macro-control")!;
    const caption = control.querySelector(".lfo-mode-caption") as HTMLElement;
    expect(caption.textContent).toBe("Free");
    expect(caption.title).toBe("Switch to Sync mode");
    click(caption);
    expect(useAppStore.getState().lfos["lfo-a"].mode).toBe("SYNC");
    expect(control.querySelector(".dropdown-button")!.textContent).toBe("1/4");
    click(caption);
    expect(juce.events("LFO_PROP_CHANGED")).toEqual([
      { nodeId: "lfo-a", prop: "mode", val: "SYNC" },
      { nodeId: "lfo-a", prop: "mode", val: "FREE" },
    ]);
  });

  it("offers the thirty rates in a grid and sets the chosen one", () => {
    native(() => useAppStore.getState().updateLfo("lfo-a", { mode: "SYNC", rate: "" }));
    const root = render(<ModTable isOpen />).container;
    click(rowEl(root, "LFO1-1-2").querySelector(".dropdown-button"));
    const menu = document.querySelector(".dropdown-menu.rate-dropdown-grid")!;
    expect(menu.querySelectorAll(".dropdown-item")).toHaveLength(30);
    expect(menu.querySelector(".dropdown-item.chosen")!.textContent).toBe("1/4");
    juce.sent.length = 0;
    click([...menu.querySelectorAll(".dropdown-item")].find((i) => i.textContent === "1/8T")!);
    expect(juce.events("LFO_PROP_CHANGED")).toEqual([{ nodeId: "lfo-a", prop: "rate", val: "1/8T" }]);
    expect(useAppStore.getState().lfos["lfo-a"]).toMatchObject({ mode: "SYNC", rate: "1/8T" });
    expect(document.querySelector(".dropdown-menu")).toBeNull();
    expect(rowEl(root, "LFO1-1-2").querySelector(".dropdown-button")!.textContent).toBe("1/8T");
  });

  it("switches a free LFO to sync before setting the rate it is given", () => {
    chooseLfoRate("lfo-a", "Bar T");
    expect(juce.events("LFO_PROP_CHANGED")).toEqual([
      { nodeId: "lfo-a", prop: "mode", val: "SYNC" },
      { nodeId: "lfo-a", prop: "rate", val: "Bar T" },
    ]);
    expect(useAppStore.getState().lfos["lfo-a"]).toMatchObject({ mode: "SYNC", rate: "Bar T" });
  });
});
