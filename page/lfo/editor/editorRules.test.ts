import { describe, expect, it } from "vitest";
import {
  autoZoomLength,
  canvasCurvePath,
  ENV_DRAWN_MOST,
  ENV_GRID_MOST_LINES,
  envGridLines,
  envGridStep,
  envZoom,
  envLengthText,
  gridStep,
  gridValue,
  hzText,
  lfoGridLines,
  noteName,
  parseNote,
  segmentHandles,
  stageTimeText,
  stageValues,
  sustainText,
  unitsToMs,
} from "./editorRules";
import { labelToCommit } from "../../nodes/controls/editRules";

const pt = (x: number, y: number, tension = 0.5) => ({ x, y, tension });

describe("note fields", () => {
  it.each([
    ["c#3", 61],
    ["60", 60],
    ["C3", 60],
    ["  g8 ", 127],
    ["C-2", 0],
    ["Eb1", 39],
    ["db3", 61],
    ["127abc", 127],
    ["H2", null],
    ["200", null],
    ["G#8", null],
    ["", null],
  ])("%j parses to %j", (text, note) => {
    expect(parseNote(text)).toBe(note);
  });

  it("names notes with C3 at 60", () => {
    expect([0, 60, 61, 127].map(noteName)).toEqual(["C-2", "C3", "C#3", "G8"]);
  });
});

describe("texts", () => {
  it.each([
    [0, "0ms"],
    [374.6, "375ms"],
    [999.4, "999ms"],
    [1000, "1.00s"],
    [3125, "3.13s"],
  ])("a stage of %d ms shows %s", (ms, text) => expect(stageTimeText(ms)).toBe(text));

  it.each([
    [0, "-inf dB"],
    [-0.1, "-inf dB"],
    [0.5, "-12.0 dB"],
    [1, "0.0 dB"],
  ])("sustain %d shows %s", (level, text) => expect(sustainText(level)).toBe(text));

  it.each([
    [0, "0.00 Hz"],
    [0.5, "0.94 Hz"],
    [0.8, "6.1 Hz"],
    [0.9, "9.8 Hz"],
    [1, "15 Hz"],
  ])("free rate %d shows %s", (v, text) => expect(hzText(v)).toBe(text));

  it.each([
    [0.5, "500ms"],
    [0.125, "125ms"],
    [1, "1.0s"],
    [2.5, "2.5s"],
  ])("envLength %d shows %s", (s, text) => expect(envLengthText(s)).toBe(text));

  it("renames to LFO when blank and sends nothing for the same label", () => {
    expect(labelToCommit("   ", "Wobble", "LFO")).toBe("LFO");
    expect(labelToCommit(" Wobble ", "Wobble", "LFO")).toBeNull();
  });
});

describe("grid fields", () => {
  it("takes 1..32 typed and keeps steps within 1..32", () => {
    expect(["1", "32", "40", "0", "2.5", "x"].map(gridValue)).toEqual([1, 32, null, null, null, null]);
    expect([gridStep(32, 1), gridStep(1, -1), gridStep(undefined, 1), gridStep(4, -1)]).toEqual([32, 1, 2, 3]);
  });
});

describe("envelope stages", () => {
  it("reads the stages off the curve, or off the default curve with fewer than five anchors", () => {
    const curve = [pt(0.1, 0), pt(0.2, 1), pt(0.3, 1), pt(0.5, 0.5), pt(0.9, 0)];
    expect(stageValues(curve).map((v) => +v.toFixed(6))).toEqual([0.1, 0.1, 0.1, 0.2, 0.5, 0.4]);
    expect(stageValues([pt(0, 0), pt(1, 0)]).map((v) => +v.toFixed(6))).toEqual([0, 0.15, 0.15, 0.25, 0.6, 0.45]);
    expect(375 / 2500).toBe(0.15);
    expect(unitsToMs(0.15)).toBeCloseTo(375, 9);
  });
});

describe("canvas geometry", () => {
  it("draws a border, gridX verticals and gridY + 1 horizontals for an LFO", () => {
    const lines = lfoGridLines(3, 2);
    const vertical = lines.filter((l) => l.x1 === l.x2);
    const horizontal = lines.filter((l) => l.y1 === l.y2);
    expect([vertical.length, horizontal.length]).toEqual([4, 3]);
    expect(vertical.map((l) => l.x1)).toEqual([34, 34 + 580, 34 + 1160, 1774]);
    expect(horizontal.map((l) => l.y1)).toEqual([452, 241, 30]);
  });

  it("draws envelope time lines every quarter second below envLength, whole seconds solid and labelled", () => {
    const lines = envGridLines(1.1);
    expect(lines.map((l) => [+(((l.x1 - 34) / 1740) * 2.5).toFixed(3), l.solid, l.label])).toEqual([
      [0.25, false, undefined],
      [0.5, false, undefined],
      [0.75, false, undefined],
      [1, true, "1s"],
    ]);
    expect(envGridLines(1).length).toBe(3);
  });

  // Stored sizes reach the page as the files gave them; the grid never draws
  // more than the grid fields allow.
  it.each([
    [32, 32, 33, 33],
    [33, 1e7, 33, 33],
    [1e308, 4, 33, 5],
    [0, -5, 2, 2],
    [Number.NaN, Infinity, 2, 2],
    [2.5, 3, 3, 4],
  ])("draws an LFO grid of %d by %d with %d verticals and %d horizontals", (gridX, gridY, vertical, horizontal) => {
    const lines = lfoGridLines(gridX, gridY);
    expect(lines.filter((l) => l.x1 === l.x2).length).toBe(vertical);
    expect(lines.filter((l) => l.y1 === l.y2).length).toBe(horizontal);
    expect(lines.every((l) => [l.x1, l.y1, l.x2, l.y2].every(Number.isFinite))).toBe(true);
  });

  // A stored length far past the zoom slider's 12 s: the step grows, and
  // the canvas spans at most ENV_DRAWN_MOST seconds.
  it.each([
    [12, 0.25, 47],
    [75, 0.25, 299],
    [75.25, 0.5, 150],
    [200, 1, 199],
    [2e5, 1000, 199],
    [1e6, 5000, 199],
    [1e308, 5000, 199],
    [Infinity, 5000, 199],
  ])("an envelope of %d s has a time line every %d s, %d of them", (envLength, step, count) => {
    expect(envGridStep(Math.min(envLength, ENV_DRAWN_MOST))).toBeCloseTo(step, 9);
    const lines = envGridLines(envLength);
    expect(lines.length).toBe(count);
    expect(lines.length).toBeLessThanOrEqual(ENV_GRID_MOST_LINES);
    expect(lines.every((l) => l.solid === (l.label !== undefined))).toBe(true);
    const zoom = envZoom(envLength);
    expect(lines.every((l) => l.x1 > 0 && l.x1 < 1800 * zoom)).toBe(true);
  });

  it("draws no time lines for a length that is not a positive number", () => {
    expect([Number.NaN, -1, 0].map((length) => envGridLines(length).length)).toEqual([0, 0, 0]);
  });

  it("raises envLength to the next quarter second past the end, never lowers it", () => {
    expect(autoZoomLength([pt(0, 0), pt(0.7, 0)], 1.5)).toBe(1.75);
    expect(autoZoomLength([pt(0, 0), pt(0.61, 0)], 1.5)).toBe(1.75);
    expect(autoZoomLength([pt(0, 0), pt(0.3, 0)], 1.75)).toBe(1.75);
    expect(autoZoomLength([pt(0.9, 0)], 1)).toBe(1);
  });

  it("traces a vertical segment as one straight line and gives it no bend handle", () => {
    const curve = [pt(0, 0), pt(0.5, 0), pt(0.5, 1), pt(1, 0)];
    const d = canvasCurvePath(curve, null, true);
    const points = d.split(" ").filter((t) => t === "M" || t === "L").length;
    expect(points).toBe(51 + 1 + 51);
    expect(d.startsWith("M 35.0 452.0")).toBe(true);
    expect(segmentHandles(curve).map((h) => h.index)).toEqual([2]);
  });

  it("draws the blended samples while anchors are hidden", () => {
    const lut = new Float32Array(1024).fill(0.5);
    const d = canvasCurvePath([pt(0, 0), pt(1, 1)], lut, false);
    expect(d.split(" ").filter((t) => t === "L").length).toBe(1023);
    expect(d.endsWith("L 1775.0 241.0")).toBe(true);
    expect(canvasCurvePath([pt(0, 0)], null, true)).toBe("");
  });
});
