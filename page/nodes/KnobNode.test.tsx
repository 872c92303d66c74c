import { Profiler, type ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { NodeProps } from "@xyflow/react";
import { installJuceDouble, type JuceDouble } from "../tests/support/juceDouble";
import { click, fire, key, mouse, native, render, renderCanvasNodes } from "../tests/support/render";
import { initialAppState, useAppStore } from "../core/store/useAppStore";
import type { KnobState } from "../core/store/records";
import { applyParamBatch, parseParamBatch } from "../core/bridge/paramBatch";
import { KnobNode } from "./KnobNode";
import { KnobHead } from "./KnobHead";
import { INFO_HOVER_DELAY_MS } from "./KnobNode";

let juce: JuceDouble;

const knob = (partial: Partial<KnobState> = {}): KnobState => ({ label: "Cutoff", value: 0.2, showModArcs: false, ...partial });

function seed(knobs: Record<string, KnobState>) {
  useAppStore.setState({ ...initialAppState(), knobs });
}

beforeEach(() => {
  juce = installJuceDouble();
  seed({ "knob-1": knob() });
});

afterEach(() => {
  vi.useRealTimers();
});

const body = (root: ParentNode) => root.querySelector(".knob-body") as HTMLElement;

describe("knob head", () => {
  it("asks for the target value at mount and sends a drag as one gesture of clamped values", () => {
    const { container } = render(<KnobHead nodeId="knob-1" nodeType="knob" size={50} />);
    expect(juce.events("REQUEST_TARGET_VALUE")).toEqual([{ paramId: "knob-1" }]);
    juce.sent.length = 0;

    fire(body(container), mouse("mousedown", { clientY: 300 }));
    for (let y = 290; y >= 175; y -= 10) fire(window, mouse("mousemove", { clientY: y }));
    fire(window, mouse("mouseup", { clientY: 175 }));

    const names = juce.names().filter((n) => n !== "REQUEST_FACING_VALUE");
    expect(names[0]).toBe("PARAM_EDIT_STARTED");
    expect(names.at(-1)).toBe("PARAM_EDIT_ENDED");
    const values = juce.events("REACT_PARAM_CHANGED") as { nodeType: string; parentId: string; val: number }[];
    expect(values[0]).toMatchObject({ nodeType: "knob", parentId: "knob-1" });
    expect(values.at(-1)!.val).toBe(1);
    expect(juce.events("PARAM_EDIT_STARTED")).toEqual([{ nodeType: "knob", parentId: "knob-1" }]);
    expect(useAppStore.getState().knobs["knob-1"].value).toBe(1);
  });

  it("moves in fine steps with Shift", () => {
    const { container } = render(<KnobHead nodeId="knob-1" nodeType="knob" size={50} />);
    fire(body(container), mouse("mousedown", { clientY: 300 }));
    for (let y = 275; y >= 175; y -= 25) fire(window, mouse("mousemove", { clientY: y, shiftKey: true }));
    fire(window, mouse("mouseup"));
    expect(useAppStore.getState().knobs["knob-1"].value).toBeCloseTo(0.325, 9);
  });

  it("centres on Alt+press without gesture events, and on a double-click inside one gesture", () => {
    const { container } = render(<KnobHead nodeId="knob-1" nodeType="macro" size={50} />);
    native(() => useAppStore.setState({ macros: { "knob-1": { label: "M", value: 0.9, showModArcs: false } } }));
    juce.sent.length = 0;
    fire(body(container), mouse("mousedown", { altKey: true }));
    expect(juce.sent.filter((e) => e.eventId !== "REQUEST_FACING_VALUE")).toEqual([
      { eventId: "REACT_PARAM_CHANGED", payload: { nodeType: "macro", parentId: "knob-1", val: 0.5 } },
    ]);
    juce.sent.length = 0;
    fire(body(container), mouse("dblclick"));
    expect(juce.names()).toEqual(["PARAM_EDIT_STARTED", "REACT_PARAM_CHANGED", "PARAM_EDIT_ENDED"]);
    expect(juce.events("REACT_PARAM_CHANGED")).toEqual([{ nodeType: "macro", parentId: "knob-1", val: 0.5 }]);
  });

  it("shows the arcs toggle only with arcs, and stores the view for the knob", () => {
    const arcs = [{ controlId: "control-1", themeId: "ocean", minOffset: 0, maxOffset: 0.2 }];
    const { container } = render(<KnobHead nodeId="knob-1" nodeType="knob" size={50} />);
    expect(container.querySelector(".knob-arcs-toggle")).toBeNull();
    native(() => useAppStore.getState().updateKnob("knob-1", { modArcs: arcs, modDepth: 0.1 }));
    expect(container.querySelector(".knob-arc-sum")).not.toBeNull();
    expect(container.querySelector(".knob-arc-dot")).not.toBeNull();
    click(container.querySelector(".knob-arcs-toggle"));
    expect(juce.events("NODE_SETTING_CHANGED")).toEqual([{ id: "knob-1", key: "showModArcs", value: true }]);
    expect(container.querySelectorAll(".knob-arc-entry")).toHaveLength(1);
    expect(container.querySelector(".knob-arc-entry")!.getAttribute("data-theme")).toBe("ocean");
    expect(container.querySelector(".knob-arc-depth")).not.toBeNull();
  });
});

describe("knob node", () => {
  it("draws nothing without a record, and only its handle inside a collapsed comment", () => {
    const missing = renderCanvasNodes({ knob: KnobNode }, [{ id: "knob-9", type: "knob" }]);
    expect(missing.container.querySelector('.react-flow__node[data-id="knob-9"]')!.innerHTML).toBe("");
    const collapsed = renderCanvasNodes({ knob: KnobNode }, [{ id: "knob-1", type: "knob", data: { collapsedInComment: true } }]);
    expect(collapsed.container.querySelector(".knob-node")).toBeNull();
    expect(collapsed.container.querySelectorAll(".react-flow__handle")).toHaveLength(1);
  });

  it("shows the display text and the modulated text cut to the decimals, and cycles the decimals", () => {
    seed({ "knob-1": knob({ displayValue: "12.3456 dB", modulatedDisplayValue: "14.5678 dB", decimals: 2 }) });
    const { container } = renderCanvasNodes({ knob: KnobNode }, [{ id: "knob-1", type: "knob" }]);
    expect(container.querySelector(".node-value")!.textContent).toBe("12.34 dB");
    expect(container.querySelector(".knob-modulated")!.textContent).toBe("14.56 dB");
    const decimals = container.querySelector(".knob-decimals") as HTMLElement;
    expect(decimals.textContent).toBe(".2");
    expect(decimals.title).toBe("Decimal places: 2 (click to cycle)");
    fire(decimals, mouse("mousedown"));
    expect(juce.events("NODE_SETTING_CHANGED")).toEqual([{ id: "knob-1", key: "decimals", value: 0 }]);
    expect(container.querySelector(".node-value")!.textContent).toBe("12 dB");
  });

  it("sends a typed value for the native side to parse and leaves the store alone; Escape sends nothing", () => {
    const { container } = renderCanvasNodes({ knob: KnobNode }, [{ id: "knob-1", type: "knob" }]);
    click(container.querySelector(".node-value"));
    const input = container.querySelector(".node-value-input") as HTMLInputElement;
    expect(input.value).toBe("0.20");
    fire(input, new InputEvent("input", { bubbles: true }));
    native(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, " -6 dB ");
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    key({ key: "Enter" }, input);
    expect(juce.events("KNOB_VALUE_TEXT_INPUT")).toEqual([{ parentId: "knob-1", rawText: "-6 dB", nodeType: "knob" }]);
    expect(useAppStore.getState().knobs["knob-1"].value).toBe(0.2);

    click(container.querySelector(".node-value"));
    key({ key: "Escape" }, container.querySelector(".node-value-input")!);
    expect(juce.events("KNOB_VALUE_TEXT_INPUT")).toHaveLength(1);
  });

  it("commits a label trimmed, an empty one as PARAM, an unchanged one not at all, and keeps keys from the canvas", () => {
    const { container } = renderCanvasNodes({ knob: KnobNode }, [{ id: "knob-1", type: "knob" }]);
    const onWindowKey = vi.fn();
    window.addEventListener("keydown", onWindowKey);
    const commit = (text: string, how = "Enter") => {
      click(container.querySelector(".node-label"));
      const input = container.querySelector(".node-label-input") as HTMLInputElement;
      native(() => {
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, text);
        input.dispatchEvent(new Event("input", { bubbles: true }));
      });
      key({ key: how }, input);
    };
    commit("  Res ");
    commit("");
    commit("PARAM");
    commit("Gone", "Escape");
    window.removeEventListener("keydown", onWindowKey);
    expect(juce.events("KNOB_LABEL_CHANGED")).toEqual([
      { id: "knob-1", label: "Res" },
      { id: "knob-1", label: "PARAM" },
    ]);
    expect(container.querySelector(".node-label")!.textContent).toBe("PARAM");
    expect(onWindowKey).not.toHaveBeenCalled();
  });

  it("scrolls a compact label wider than its box back and forth while hovered, 40 px past either end", () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    const { container } = renderCanvasNodes({ knob: KnobNode }, [{ id: "knob-1", type: "knob" }]);
    const box = container.querySelector(".node-label") as HTMLElement;
    const text = box.querySelector(".node-label-text") as HTMLElement;
    Object.defineProperty(box, "clientWidth", { value: 150 });
    Object.defineProperty(text, "scrollWidth", { value: 170 });
    const offset = () => Number(/translateX\((-?[\d.]+)px\)/.exec(text.style.transform)?.[1] ?? 0);
    fire(box, new MouseEvent("mouseover", { bubbles: true }));
    const seen: number[] = [];
    for (let i = 0; i < 400; i++) {
      native(() => vi.advanceTimersByTime(16));
      seen.push(offset());
    }
    expect(seen[0]).toBe(-0.5);
    expect(Math.min(...seen)).toBe(-60);
    expect(Math.max(...seen)).toBe(40);
    fire(box, new MouseEvent("mouseout", { bubbles: true }));
    expect(text.style.transform).toBe("");
  });

  it("asks for knob info after a second's rest in info mode only, and shows the reply for this knob", () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const { container } = renderCanvasNodes({ knob: KnobNode }, [{ id: "knob-1", type: "knob" }]);
    const box = container.querySelector(".knob-node")!;
    fire(box, new MouseEvent("mouseover", { bubbles: true }));
    vi.advanceTimersByTime(INFO_HOVER_DELAY_MS * 2);
    fire(box, new MouseEvent("mouseout", { bubbles: true }));
    expect(juce.events("KNOB_INFO_HOVER")).toEqual([]);

    native(() => useAppStore.getState().setGlobalSetting("infoMode", true));
    fire(box, new MouseEvent("mouseover", { bubbles: true }));
    vi.advanceTimersByTime(INFO_HOVER_DELAY_MS - 1);
    expect(juce.events("KNOB_INFO_HOVER")).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(juce.events("KNOB_INFO_HOVER")).toEqual([{ knobId: "knob-1", hovering: true }]);

    const reply = (value: object | string) =>
      native(() => window.handleKnobInfoHover!(typeof value === "string" ? value : JSON.stringify(value)));
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    reply("{not json");
    expect(error.mock.calls[0][0]).toBe("Failed to parse knob info:");
    error.mockRestore();
    reply({ knobId: "knob-2", hovering: true, Text: "Other" });
    expect(document.querySelector(".knob-info-panel")).toBeNull();
    reply({ knobId: "knob-1", hovering: true, Text: "Cutoff", Name: "ReaEQ", TrackName: "Pad", FX: 0 });
    const panel = document.querySelector(".knob-info-panel")!;
    expect(panel.textContent).toBe("CutoffFX: ReaEQTrack: PadFX Index: 0Param Index: N/A");

    fire(box, new MouseEvent("mouseout", { bubbles: true }));
    expect(document.querySelector(".knob-info-panel")).toBeNull();
    expect(juce.events("KNOB_INFO_HOVER")).toEqual([
      { knobId: "knob-1", hovering: true },
      { knobId: "knob-1", hovering: false },
    ]);
  });

  it("re-renders only the knob whose value a batch changed", () => {
    seed({ "knob-1": knob(), "knob-2": knob({ label: "Res" }) });
    const renders: Record<string, number> = { "knob-1": 0, "knob-2": 0 };
    const counted = (id: string, node: ReactNode) => (
      <Profiler id={id} onRender={() => renders[id]++}>
        {node}
      </Profiler>
    );
    const Counted = (props: NodeProps) => counted(props.id, <KnobNode {...props} />);
    renderCanvasNodes({ knob: Counted }, [
      { id: "knob-1", type: "knob" },
      { id: "knob-2", type: "knob" },
    ]);
    const before = { ...renders };
    const batch = parseParamBatch(JSON.stringify({ "knob-2": 0.7, __displayValues__: { "knob-2": "0.70" } }));
    native(() => useAppStore.setState((s) => applyParamBatch(s, batch)));
    expect(renders["knob-2"]).toBeGreaterThan(before["knob-2"]);
    expect(renders["knob-1"]).toBe(before["knob-1"]);
  });
});
