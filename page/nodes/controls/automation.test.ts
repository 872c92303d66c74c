import { describe, expect, it } from "vitest";
import { automationOptions, compactLabels, midiLearnLabel, modeButtonStyle, wideLabels } from "./automation";
import { labelToCommit, valueTextToCommit } from "./editRules";

describe("MIDI learn labels", () => {
  it.each([
    [true, 7, "Learn...", "CC..."],
    [false, 7, "CC 7", "CC7"],
    [false, 0, "CC 0", "CC0"],
    [false, 128, "Pitch Bend", "PB"],
    [false, undefined, "MIDI", "MIDI"],
    [false, -1, "MIDI", "MIDI"],
  ])("learning %s, controller %s", (learning, cc, wide, compact) => {
    expect(midiLearnLabel(wideLabels, learning, cc)).toBe(wide);
    expect(midiLearnLabel(compactLabels, learning, cc)).toBe(compact);
  });
});

describe("automation mode button", () => {
  it("lists the six modes in menu order", () => {
    expect(automationOptions.map((o) => o.label)).toEqual(["Trim/Read", "Read", "Touch", "Latch", "Latch Preview", "Write"]);
  });

  it("tints a coloured mode, leaves Trim/Read plain and strikes a bypassed mode through", () => {
    expect(modeButtonStyle("write", false)).toMatchObject({ label: "Write", struck: false, color: "#ff5050", background: "#ff505022" });
    expect(modeButtonStyle(undefined, false)).toMatchObject({ label: "Trim/Read", struck: false, color: undefined, background: undefined });
    expect(modeButtonStyle("read", true)).toEqual({ label: "Read", struck: true, opacity: 0.6 });
  });
});

describe("edit commits", () => {
  it.each([
    ["  Cutoff ", "Res", "Cutoff"],
    ["", "Res", "PARAM"],
    ["   ", "Res", "PARAM"],
    ["Res", "Res", null],
    [" Res ", "Res", null],
    ["", "PARAM", null],
  ])("label %j over %j sends %j", (typed, stored, sent) => {
    expect(labelToCommit(typed, stored)).toBe(sent);
  });

  it.each([
    [" -6 dB ", "0.0 dB", "-6 dB"],
    ["  ", "0.0 dB", null],
    ["0.0 dB", "0.0 dB", null],
    [" 0.0 dB ", "0.0 dB", null],
    ["0.0 dB", " 0.0 dB", null],
    ["0.00 dB", "0.0 dB", "0.00 dB"],
  ] as const)("value %j typed into a field opened with %j sends %j", (typed, opened, sent) => {
    expect(valueTextToCommit(typed, opened)).toBe(sent);
  });
});
