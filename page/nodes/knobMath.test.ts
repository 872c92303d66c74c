import { describe, expect, it } from "vitest";
import { arcPath, dragValue, knobArcs, nextDecimals, truncateDecimals } from "./knobMath";

describe("truncateDecimals", () => {
  it.each([
    ["12.3456 dB", 2, "12.34 dB"],
    ["12.3456 dB", 0, "12 dB"],
    ["12.5 dB", 0, "13 dB"],
    ["-0.5 dB", 0, "0 dB"],
    ["-1.5 dB", 0, "-1 dB"],
    ["-1.7 dB", -1, "-2 dB"],
    ["12.3456 dB", undefined, "12.3456 dB"],
    ["3.1 Hz", 2, "3.1 Hz"],
    ["1.999 / 2.999", 1, "1.9 / 2.999"],
    ["1.999 / 2.999", 0, "2 / 2.999"],
    ["100 %", 0, "100 %"],
    ["100 %", 2, "100 %"],
    ["-inf dB", 1, "-inf dB"],
  ] as const)("%s with %s decimals is %s", (text, decimals, expected) => {
    expect(truncateDecimals(text, decimals)).toBe(expected);
  });

  it("cycles the decimals control through 0, 1, 2", () => {
    expect([undefined, 0, 1, 2, 5].map(nextDecimals)).toEqual([1, 1, 2, 0, 0]);
  });
});

describe("knob drags", () => {
  // A drag as the pointer reports it: many small moves, each applied to the value the last one gave.
  function drag(from: number, pixelsUp: number, fine: boolean, step = 5) {
    let value = from;
    let y = 500;
    for (let moved = 0; moved < pixelsUp; moved += step) {
      value = dragValue(value, y, y - step, fine);
      y -= step;
    }
    return value;
  }

  it.each([
    [0.2, 125, false, 1.0],
    [0.2, 125, true, 0.325],
    [0.5, 50, false, 0.9],
    [0.5, -100, false, 0],
  ])("from %s, %s px up (fine %s) ends at %s", (from, up, fine, end) => {
    expect(up >= 0 ? drag(from, up, fine) : dragValue(from, 0, -up, fine)).toBeCloseTo(end, 9);
  });

  it("stays at the top while dragged further up, and comes down at once", () => {
    const top = drag(0.9, 200, false);
    expect(top).toBe(1);
    expect(dragValue(top, 0, 10, false)).toBeCloseTo(0.92, 9);
  });
});

describe("knob arcs", () => {
  const arc = (controlId: string, minOffset: number, maxOffset: number, themeId = "ocean") => ({ controlId, themeId, minOffset, maxOffset });

  it("draws one ring per arc entry and the depth on the edge when expanded", () => {
    const { pieces } = knobArcs({ value: 0.5, modDepth: 0.2, arcs: [arc("control-a", -0.1, 0.1), arc("control-b", 0, 0.3)], expanded: true });
    expect(pieces).toEqual([
      { kind: "entry", from: 0.4, to: 0.6, ring: 1, themeId: "ocean", hovered: false },
      { kind: "entry", from: 0.5, to: 0.8, ring: 2, themeId: "ocean", hovered: false },
      { kind: "depth", from: 0.5, to: 0.7, ring: 0 },
    ]);
  });

  it("leaves out an entry whose ends meet after clamping", () => {
    const { pieces } = knobArcs({ value: 0.95, arcs: [arc("control-a", 0.1, 0.3), arc("control-b", 0.2, 0.2)], expanded: true });
    expect(pieces).toEqual([]);
  });

  it("draws a tiny depth 0.003 long toward the modulated value", () => {
    expect(knobArcs({ value: 0.5, modDepth: -0.001, expanded: true }).pieces).toEqual([
      { kind: "depth", from: 0.5, to: 0.497, ring: 0 },
    ]);
    expect(knobArcs({ value: 0.5, modDepth: 0, expanded: false }).pieces[0].to).toBeCloseTo(0.503, 9);
  });

  it("draws nothing for a knob without depth or arcs", () => {
    expect(knobArcs({ value: 0.3, expanded: false })).toEqual({ pieces: [] });
  });

  it("sums the entries on the edge when collapsed, with the hovered link's arc and a dot at the modulated value", () => {
    const result = knobArcs({
      value: 0.5,
      modDepth: 0.25,
      arcs: [arc("control-a", -0.1, 0.1), arc("control-b", 0, 0.3, "forest")],
      expanded: false,
      hoveredControlId: "control-b",
    });
    expect(result.pieces[0]).toMatchObject({ kind: "sum", ring: 0 });
    expect(result.pieces[0].from).toBeCloseTo(0.4, 9);
    expect(result.pieces[0].to).toBeCloseTo(0.9, 9);
    expect(result.pieces[1]).toEqual({ kind: "hovered", from: 0.5, to: 0.8, ring: 0, themeId: "forest", hovered: true });
    expect(result.dot).toBe(0.75);
  });

  it("stretches a collapsed sum shorter than 0.003 around its middle and drops one under 0.001", () => {
    const short = knobArcs({ value: 0.5, arcs: [arc("a", 0, 0.002)], expanded: false }).pieces;
    expect(short[0].from).toBeCloseTo(0.4995, 9);
    expect(short[0].to).toBeCloseTo(0.5025, 9);
    expect(knobArcs({ value: 0.5, arcs: [arc("a", 0, 0.0005)], expanded: false }).pieces).toEqual([]);
  });

  it("sweeps clockwise upward and takes the large arc past 180 degrees", () => {
    // From 0 (lower left) to 1 (lower right) is 270 degrees clockwise.
    expect(arcPath(25, 25, 25, 0, 1)).toMatch(/ A 25 25 0 1 1 /);
    expect(arcPath(25, 25, 25, 0.5, 0.6)).toMatch(/ A 25 25 0 0 1 /);
    expect(arcPath(25, 25, 25, 0.6, 0.5)).toMatch(/ A 25 25 0 0 0 /);
    // The middle of the range is straight up.
    expect(arcPath(25, 25, 25, 0.5, 0.6).startsWith("M 25 0 ")).toBe(true);
  });
});
