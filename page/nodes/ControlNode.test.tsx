import { beforeEach, describe, expect, it } from "vitest";
import { installJuceDouble, type JuceDouble } from "../tests/support/juceDouble";
import { click, fire, key, mouse, native, render, renderCanvasNodes } from "../tests/support/render";
import { initialAppState, useAppStore } from "../core/store/useAppStore";
import type { ControlState } from "../core/store/records";
import { ControlNodeComponent } from "./ControlNode";
import { HorizontalSlider } from "./controls/HorizontalSlider";

let juce: JuceDouble;

const control = (partial: Partial<ControlState> = {}): ControlState => ({
  modDepth: 0.3,
  skew: 0.5,
  isBipolar: false,
  isReversed: false,
  isBypassed: false,
  ...partial,
});

function renderControl(partial: Partial<ControlState> = {}, data: Record<string, unknown> = {}) {
  native(() => useAppStore.setState({ ...initialAppState(), controls: { "control-1": control(partial) } }));
  return renderCanvasNodes({ control: ControlNodeComponent }, [{ id: "control-1", type: "control", data }]).container;
}

const depth = () => useAppStore.getState().controls["control-1"].modDepth;

function typeDepth(root: ParentNode, text: string, how = "Enter") {
  fire(root.querySelector(".control-depth-value")!, mouse("dblclick"));
  const input = root.querySelector(".control-depth-input") as HTMLInputElement;
  native(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
  key({ key: how }, input);
}

/** Gives an element a layout box (jsdom has none). */
function box(element: Element, left: number, top: number, width: number, height: number) {
  element.getBoundingClientRect = () => ({ left, top, width, height, right: left + width, bottom: top + height, x: left, y: top, toJSON() {} });
}

beforeEach(() => {
  juce = installJuceDouble();
});

describe("link node", () => {
  it("takes a typed depth clamped to ±100 % as one gesture, and drops what is no number", () => {
    const root = renderControl();
    expect(root.querySelector(".control-depth-value")!.textContent).toBe("30.0%");
    typeDepth(root, "250");
    expect(depth()).toBe(1);
    typeDepth(root, "-40");
    expect(depth()).toBe(-0.4);
    expect(root.querySelector(".control-depth-value")!.textContent).toBe("-40.0%");
    juce.sent.length = 0;
    typeDepth(root, "x");
    typeDepth(root, "12", "Escape");
    expect(juce.sent).toEqual([]);
    expect(depth()).toBe(-0.4);
  });

  it("brackets a typed depth with gesture events for the link", () => {
    const root = renderControl();
    juce.sent.length = 0;
    typeDepth(root, "-40");
    expect(juce.sent).toEqual([
      { eventId: "PARAM_EDIT_STARTED", payload: { nodeType: "control", parentId: "control-1" } },
      { eventId: "CONTROL_MOD_DEPTH_CHANGED", payload: { id: "control-1", modDepth: -0.4 } },
      { eventId: "PARAM_EDIT_ENDED", payload: { nodeType: "control", parentId: "control-1" } },
    ]);
  });

  it("sets 50 % on a double-click of the depth slider and dims a negative depth", () => {
    const root = renderControl({ modDepth: -0.5 });
    const track = root.querySelector(".hslider-control") as HTMLElement;
    expect((root.querySelector(".hslider-thumb") as HTMLElement).style.opacity).toBe("0.5");
    expect((root.querySelector(".hslider-fill") as HTMLElement).style.opacity).toBe("0.5");
    juce.sent.length = 0;
    fire(track, mouse("dblclick"));
    expect(depth()).toBe(0.5);
    expect(juce.names()).toEqual(["PARAM_EDIT_STARTED", "CONTROL_MOD_DEPTH_CHANGED", "PARAM_EDIT_ENDED"]);
    expect((root.querySelector(".hslider-thumb") as HTMLElement).style.opacity).toBe("1");
  });

  it("resets the skew on Alt+press with gesture events, and follows the pointer's height", () => {
    const root = renderControl({ skew: 0.9 });
    const curve = root.querySelector(".curve-editor")!;
    box(curve, 0, 100, 70, 70);
    juce.sent.length = 0;
    fire(curve, mouse("mousedown", { altKey: true, clientY: 120 }));
    expect(juce.sent).toEqual([
      { eventId: "PARAM_EDIT_STARTED", payload: { nodeType: "control", parentId: "control-1" } },
      { eventId: "CONTROL_SKEW_CHANGED", payload: { id: "control-1", skew: 0.5 } },
      { eventId: "PARAM_EDIT_ENDED", payload: { nodeType: "control", parentId: "control-1" } },
    ]);
    fire(curve, mouse("mousedown", { clientY: 106 }));
    fire(window, mouse("mousemove", { clientY: 300 }));
    fire(window, mouse("mouseup"));
    expect((juce.events("CONTROL_SKEW_CHANGED") as { skew: number }[]).map((e) => e.skew)).toEqual([0.5, 1, 0]);
  });

  it("sends its toggles by their native keys, and marks itself hovered for the knobs' arcs", () => {
    const root = renderControl({ isBypassed: true });
    click(root.querySelector('[title="Unipolar"]'));
    click(root.querySelector('[title="Normal"]'));
    click(root.querySelector('[title="Bypassed"]'));
    expect(juce.events("CONTROL_SETTING_CHANGED")).toEqual([
      { id: "control-1", key: "Bipolar", value: true },
      { id: "control-1", key: "Direction", value: true },
      { id: "control-1", key: "Bypass", value: false },
    ]);
    expect(root.querySelector('[title="Active"]')).not.toBeNull();
    fire(root.querySelector(".control-node")!, new MouseEvent("mouseover", { bubbles: true }));
    expect(useAppStore.getState().hoveredControlId).toBe("control-1");
    fire(root.querySelector(".control-node")!, new MouseEvent("mouseout", { bubbles: true }));
    expect(useAppStore.getState().hoveredControlId).toBeNull();
  });

  it("draws only its two handles inside a collapsed comment", () => {
    const root = renderControl({}, { collapsedInComment: true });
    expect(root.querySelector(".control-node")).toBeNull();
    expect(root.querySelectorAll(".react-flow__handle")).toHaveLength(2);
  });
});

describe("horizontal slider", () => {
  function renderSlider(props: Partial<Parameters<typeof HorizontalSlider>[0]> = {}) {
    native(() => useAppStore.setState({ ...initialAppState(), controls: { "control-1": control({ modDepth: 0 }) } }));
    const { container } = render(
      <HorizontalSlider
        paramId="control-1"
        paramKey="modDepth"
        slice="controls"
        juceEvent="CONTROL_MOD_DEPTH_CHANGED"
        jucePayload={(modDepth) => ({ id: "control-1", modDepth })}
        min={-1}
        max={1}
        {...props}
      />,
    );
    const track = container.querySelector(".hslider-track")!;
    box(track, 100, 0, 200, 14);
    return track;
  }

  it("jumps to the press and moves 0.2 for 100 px with Shift", () => {
    const track = renderSlider();
    fire(track, mouse("mousedown", { clientX: 150 }));
    expect(depth()).toBe(-0.5);
    for (let x = 160; x <= 250; x += 10) fire(window, mouse("mousemove", { clientX: x, shiftKey: true }));
    fire(window, mouse("mouseup"));
    expect(depth()).toBeCloseTo(-0.3, 9);
  });

  it("follows the pointer without Shift and restores the default with Ctrl", () => {
    const track = renderSlider({ defaultValue: 0.5 });
    fire(track, mouse("mousedown", { clientX: 150 }));
    fire(window, mouse("mousemove", { clientX: 400 }));
    expect(depth()).toBe(1);
    fire(window, mouse("mouseup"));
    fire(track, mouse("mousedown", { clientX: 120, ctrlKey: true }));
    expect(depth()).toBe(0.5);
  });

  it("sends no gesture events when told to skip them", () => {
    const track = renderSlider({ skipTouch: true });
    juce.sent.length = 0;
    fire(track, mouse("mousedown", { clientX: 300 }));
    fire(window, mouse("mouseup"));
    expect(juce.names()).toEqual(["CONTROL_MOD_DEPTH_CHANGED"]);
  });
});
