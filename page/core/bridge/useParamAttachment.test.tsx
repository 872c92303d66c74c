import { beforeEach, describe, expect, it } from "vitest";
import { useParamAttachment, type ParamAttachment, type ParamAttachmentOptions } from "./useParamAttachment";
import { AttachmentTracker } from "./paramAttachment";
import { initialAppState, useAppStore } from "../store/useAppStore";
import { installJuceDouble, type JuceDouble } from "../../tests/support/juceDouble";
import { native, render } from "../../tests/support/render";
import type { AttachmentValue } from "./paramAttachment";
import type { KnobState } from "../store/records";

let juce: JuceDouble;
const knob = (value: number): KnobState => ({ label: "Cutoff", value, showModArcs: true, modDepth: 0.2 });

beforeEach(() => {
  juce = installJuceDouble();
  useAppStore.setState(initialAppState());
  useAppStore.setState({ knobs: { "knob-1": knob(0.5) } });
});

function attach<V extends AttachmentValue = number>(options: Partial<ParamAttachmentOptions<V>> = {}) {
  const current: { api?: ParamAttachment<V> } = {};
  function Probe() {
    current.api = useParamAttachment<V>({
      paramId: "knob-1",
      paramKey: "value",
      juceEvent: "KNOB_VALUE_CHANGED",
      jucePayload: (value) => ({ id: "knob-1", value }),
      ...options,
    } as ParamAttachmentOptions<V>);
    return null;
  }
  render(<Probe />);
  return () => current.api!;
}

// A native echo of a value, as the value batch writes it.
function echo(value: number) {
  native(() => useAppStore.getState().setKnobValue("knob-1", value));
}

describe("a numeric attachment", () => {
  it("asks for the facing value once, when it first sees a value", () => {
    attach();
    echo(0.6);
    expect(juce.names()).toEqual(["REQUEST_FACING_VALUE"]);
    expect(juce.events("REQUEST_FACING_VALUE")).toEqual([{ paramId: "knob-1" }]);
  });

  it("keeps showing its own value through a drag while echoes arrive, then the store's", () => {
    const api = attach();
    native(() => api().beginTouch());
    native(() => api().setValue(0.7));
    echo(0.6995); // the echo of 0.7, within 0.001
    expect(api().value).toBe(0.7);
    echo(0.3); // a late echo of an older value
    expect(api().value).toBe(0.7);
    expect(api().isTouching).toBe(true);
    native(() => api().endTouch());
    expect(api().value).toBe(0.3);
    expect(useAppStore.getState().knobs["knob-1"]).toMatchObject({ value: 0.3, modDepth: 0.2 });
  });

  it("sends the gesture events around its edits, with the payload of 0 unless given one", () => {
    const api = attach();
    native(() => api().beginTouch());
    native(() => api().setValue(0.25));
    native(() => api().endTouch());
    expect(juce.sent.slice(1)).toEqual([
      { eventId: "PARAM_EDIT_STARTED", payload: { id: "knob-1", value: 0 } },
      { eventId: "KNOB_VALUE_CHANGED", payload: { id: "knob-1", value: 0.25 } },
      { eventId: "PARAM_EDIT_ENDED", payload: { id: "knob-1", value: 0 } },
    ]);

    juce.reset();
    const other = attach({ touchStartEvent: "DRAG_ON", touchEndEvent: "DRAG_OFF", touchPayload: { id: "knob-1" } });
    native(() => other().beginTouch());
    native(() => other().endTouch());
    expect(juce.sent.filter((e) => e.eventId.startsWith("DRAG"))).toEqual([
      { eventId: "DRAG_ON", payload: { id: "knob-1" } },
      { eventId: "DRAG_OFF", payload: { id: "knob-1" } },
    ]);
  });

  it("sends its edit even when the store holds no such record", () => {
    const api = attach({ paramId: "knob-9", jucePayload: (value) => ({ id: "knob-9", value }) });
    native(() => api().setValue(0.9));
    expect(juce.events("KNOB_VALUE_CHANGED")).toEqual([{ id: "knob-9", value: 0.9 }]);
    expect(useAppStore.getState().knobs["knob-9"]).toBeUndefined();
    expect(api().value).toBe(0);
  });

  it("reads the target field when given one", () => {
    useAppStore.setState({ knobs: { "knob-1": { ...knob(0.5), modDepth: 0.75 } } });
    const api = attach({ targetKey: "modDepth" });
    expect(api().targetValue).toBe(0.75);
    expect(attach({ targetKey: "missing" })().targetValue).toBe(0);
  });
});

describe("string and boolean attachments", () => {
  it("send nothing at mount with skipFacingValue, and have no gestures", () => {
    const api = attach<string>({ paramKey: "label", valueType: "string", skipFacingValue: true });
    attach<boolean>({ paramKey: "showModArcs", valueType: "boolean", skipFacingValue: true });
    expect(juce.sent).toEqual([]);
    native(() => api().beginTouch());
    native(() => api().setValue("Res"));
    native(() => api().endTouch());
    expect(juce.names()).toEqual(["KNOB_VALUE_CHANGED"]);
    expect(api().value).toBe("Res");
  });

  it("read a missing field as empty text or false", () => {
    expect(attach<string>({ paramKey: "theme", valueType: "string" })().value).toBe("");
    expect(attach<boolean>({ paramKey: "isMapping", valueType: "boolean" })().value).toBe(false);
  });
});

describe("the echo rules", () => {
  const cases: [string, number[], number | null][] = [
    ["an echo within 0.001 keeps the sent value", [0.5005], 0.5],
    ["an outside change clears it", [0.52], null],
    ["an outside change after an echo clears it", [0.5, 0.9], null],
  ];

  it.each(cases)("%s", (_, seen, lastSent) => {
    const tracker = new AttachmentTracker("number");
    tracker.observe(0.1);
    tracker.set(0.5);
    for (const value of seen) tracker.observe(value);
    expect(tracker.lastSent).toBe(lastSent);
  });

  it("compares strings exactly", () => {
    const tracker = new AttachmentTracker("string");
    tracker.set("a");
    tracker.observe("a ");
    expect(tracker.lastSent).toBeNull();
  });
});
