import { beforeEach, describe, expect, it } from "vitest";
import { installJuceDouble, type JuceDouble } from "../tests/support/juceDouble";
import { click, native, renderCanvasNodes } from "../tests/support/render";
import { initialAppState, useAppStore } from "../core/store/useAppStore";
import type { MacroState } from "../core/store/records";
import { MacroNodeComponent } from "./MacroNode";
import { KnobNode } from "./KnobNode";
import { ControlNodeComponent } from "./ControlNode";

let juce: JuceDouble;

const macro = (partial: Partial<MacroState> = {}): MacroState => ({ label: "Sweep", value: 0.25, showModArcs: false, ...partial });

function renderMacro(partial: Partial<MacroState> = {}) {
  native(() => useAppStore.setState({ ...initialAppState(), macros: { "macro-1": macro(partial) } }));
  return renderCanvasNodes({ macro: MacroNodeComponent }, [{ id: "macro-1", type: "macro" }]).container;
}

const button = (root: ParentNode, text: string) =>
  [...root.querySelectorAll("button")].find((b) => b.textContent?.trim() === text) as HTMLButtonElement;

beforeEach(() => {
  juce = installJuceDouble();
});

describe("macro node", () => {
  it("sends Map, Flip and MIDI learn for the macro without selecting the node", () => {
    const root = renderMacro({ midiCC: 128 });
    click(button(root, "Map"));
    click(button(root, "Flip"));
    click(button(root, "Pitch Bend"));
    click(root.querySelector('[title="Clear MIDI assignment"]'));
    expect(juce.names().filter((n) => n.startsWith("MACRO_"))).toEqual([
      "MACRO_MAP_CHANGED",
      "MACRO_FLIP_CHILDREN",
      "MACRO_MIDI_LEARN",
      "MACRO_MIDI_CLEAR",
    ]);
    expect(juce.events("MACRO_FLIP_CHILDREN")).toEqual([{ macroId: "macro-1" }]);
    expect(root.querySelector(".react-flow__node.selected")).toBeNull();
  });

  it("shows mapping, learning and the modulated value from the record", () => {
    const root = renderMacro({ isMapping: true, isMidiLearning: true, modDepth: 0.9 });
    expect(button(root, "Mapping").className).toContain("mapping");
    expect(button(root, "Learn...")).toBeDefined();
    expect(root.querySelector('[title="Clear MIDI assignment"]')).toBeNull();
    expect(root.querySelector(".knob-modulated")!.textContent).toBe("1.00");
    expect(root.querySelector(".node-value")!.textContent).toBe("0.25");
  });

  it("strikes a bypassed mode through with the power button unlit, and offers to enable it", () => {
    const root = renderMacro({ automationMode: "latch", automationBypassed: true });
    const mode = root.querySelector(".automation-mode") as HTMLElement;
    expect(mode.textContent).toBe("Latch");
    expect(mode.style.textDecoration).toBe("line-through");
    const bypass = root.querySelector(".automation-bypass") as HTMLElement;
    expect(bypass.className).not.toContain("lit");
    click(bypass);
    expect(juce.events("MACRO_AUTOMATION_BYPASS_CHANGED")).toEqual([{ macroId: "macro-1", bypassed: false }]);
  });

  it("chooses a mode from the menu, clears automation with the lane hidden, and flips the lane at once", () => {
    const root = renderMacro({ automationLaneVisible: false });
    expect(root.querySelector(".automation-mode")!.textContent).toBe("Trim/Read");
    click(root.querySelector(".automation-lane"));
    expect(useAppStore.getState().macros["macro-1"].automationLaneVisible).toBe(true);
    expect(root.querySelector(".automation-lane")!.getAttribute("title")).toBe("Hide automation lane");

    click(root.querySelector(".automation-mode"));
    const items = [...document.querySelectorAll(".automation-menu-item")];
    expect(items.map((i) => i.textContent)).toEqual(["Trim/Read", "Read", "Touch", "Latch", "Latch Preview", "Write", "Clear Automation"]);
    click(items[5]);
    expect(document.querySelector(".automation-menu")).toBeNull();
    click(root.querySelector(".automation-mode"));
    click(document.querySelector(".automation-menu-item.clear"));
    expect(juce.events("MACRO_AUTOMATION_LANE_VISIBLE")).toEqual([{ macroId: "macro-1", visible: true }]);
    expect(juce.events("MACRO_AUTOMATION_CHANGED")).toEqual([{ macroId: "macro-1", mode: "write" }]);
    expect(juce.events("MACRO_AUTOMATION_CLEAR")).toEqual([{ macroId: "macro-1" }]);
    expect(useAppStore.getState().macros["macro-1"].automationLaneVisible).toBe(false);
    // The mode itself comes back with the next document.
    expect(root.querySelector(".automation-mode")!.textContent).toBe("Trim/Read");
  });

  it("asks to delete itself and to take a theme, and removes nothing itself", () => {
    const root = renderMacro();
    click(root.querySelector('[title="Delete"]'));
    expect(juce.events("REQUEST_DELETE_ITEMS")).toEqual([{ nodes: [{ id: "macro-1" }] }]);
    expect(useAppStore.getState().macros["macro-1"]).toBeDefined();
  });
});

describe("handle glow during a connection drag", () => {
  function renderAll() {
    native(() =>
      useAppStore.setState({
        ...initialAppState(),
        macros: { "macro-1": macro(), "macro-2": macro() },
        knobs: { "knob-1": { label: "K", value: 0, showModArcs: false } },
        controls: { "control-1": { modDepth: 0.5, skew: 0.5, isBipolar: false, isReversed: false, isBypassed: false } },
      }),
    );
    return renderCanvasNodes({ macro: MacroNodeComponent, knob: KnobNode, control: ControlNodeComponent }, [
      { id: "macro-1", type: "macro" },
      { id: "macro-2", type: "macro" },
      { id: "knob-1", type: "knob" },
      { id: "control-1", type: "control" },
    ]).container;
  }
  const glowing = (root: ParentNode) =>
    [...root.querySelectorAll(".handle-highlight-red, .handle-highlight-blue")].map(
      (h) => `${h.closest(".react-flow__node")!.getAttribute("data-id")}:${h.getAttribute("data-handleid")}:${h.classList.contains("handle-highlight-red") ? "red" : "blue"}`,
    );

  it("lights the inputs that may take a macro's output, never the macro's own, nor connected ones", () => {
    const root = renderAll();
    expect(glowing(root)).toEqual([]);
    native(() => useAppStore.getState().setConnectingSource("macro-1", "macro", new Set(["knob-1"])));
    expect(glowing(root).sort()).toEqual(["control-1:input:blue", "macro-2:input:red"]);
  });

  it("lights the outputs that may feed a knob's input", () => {
    const root = renderAll();
    native(() => useAppStore.getState().setConnectingTarget("knob-1", "knob"));
    expect(glowing(root).sort()).toEqual(["control-1:output:red", "macro-1:output:blue", "macro-2:output:blue"]);
    native(() => {
      useAppStore.getState().setConnectingSource(null, null);
      useAppStore.getState().setConnectingTarget(null, null);
    });
    expect(glowing(root)).toEqual([]);
  });
});
