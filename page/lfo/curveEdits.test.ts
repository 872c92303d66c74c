import { describe, expect, it } from "vitest";
import { curve, expectCurve, frozenCurve, triples } from "../tests/support/curves";
import {
  blendMorphTables,
  bendSegment,
  flipHorizontal,
  insertAnchor,
  morphPosition,
  moveAnchors,
  segmentHandleLevel,
} from "./curveEdits";

const LFO = { envMode: false, snap: false, gridX: 4, gridY: 4 };
const ENV = { ...LFO, envMode: true };
const envelope = frozenCurve([0.1, 0, 0.5], [0.3, 1, 0.5], [0.5, 1, 0.5], [0.8, 0.6, 0.5], [1.2, 0, 0.5]);

describe("moveAnchors", () => {
  it("holds an envelope's stage levels and lets its x run past 1, moved anchors yielding to unmoved ones", () => {
    const moved = moveAnchors(envelope, new Set([0, 1, 3, 4]), 0.5, -0.3, ENV);
    expectCurve(moved, [
      [0.498, 0, 0.5],
      [0.499, 1, 0.5],
      [0.5, 1, 0.5],
      [1.3, 0.3, 0.5],
      [1.7, 0, 0.5],
    ]);
  });

  it("snaps an envelope's x to tenths, ends included", () => {
    const moved = moveAnchors(envelope, new Set([0, 3]), 0.13, 0.13, { ...ENV, snap: true });
    expect(triples(moved).map(([x, y]) => [Number(x.toFixed(9)), y])).toEqual([
      [0.2, 0],
      [0.3, 1],
      [0.5, 1],
      [0.9, 0.75],
      [1.2, 0],
    ]);
  });

  it("stops a dragged anchor 0.001 past the one it runs into", () => {
    const c = frozenCurve([0, 0.5, 0.5], [0.2, 0.5, 0.5], [0.5, 0.5, 0.5], [1, 0.5, 0.5]);
    expect(moveAnchors(c, new Set([2]), -0.5, 0, LFO)[2].x).toBeCloseTo(0.201, 12);
    expect(moveAnchors(c, new Set([2]), 0.3, 0, LFO)[2].x).toBeCloseTo(0.8, 12);
  });

  it("opens a vertical elsewhere in the curve to 0.001 on any drag", () => {
    const square = frozenCurve([0, 1, 0.5], [0.5, 1, 0.5], [0.5, 0, 0.5], [1, 0, 0.5]);
    const moved = moveAnchors(square, new Set([0]), 0, -0.2, LFO);
    expect(moved.map((a) => a.x)).toEqual([0, 0.499, 0.5, 1]);
    expect(moved.map((a) => a.y)).toEqual([0.8, 1, 0, 0.8]);
  });

  it("leaves its arguments as they were", () => {
    moveAnchors(envelope, new Set([1, 2]), 0.1, 0.1, ENV);
    expect(triples(envelope)[1]).toEqual([0.3, 1, 0.5]);
  });
});

describe("segment and anchor edits", () => {
  // Rising from 0.2 to 0.8 (its handle bends below 0.5) and falling from 0.8 to 0.2 (above 0.5).
  const rising = (tension: number) => frozenCurve([0, 0.2, tension], [1, 0.8, 0.5]);
  const falling = (tension: number) => frozenCurve([0, 0.8, tension], [1, 0.2, 0.5]);

  it.each([
    ["a rising segment bent from straight, toward tension 0", rising(0.5), 0.4, "low"],
    ["a rising segment bent on its high side", rising(0.7), 0.35, "high"],
    ["a falling segment bent from straight", falling(0.5), 0.6, "low"],
    ["a falling segment bent on its high side", falling(0.8), 0.62, "high"],
  ])("puts the handle of %s where the pointer takes it", (_, c, level, side) => {
    const bent = bendSegment(c, 0, level);
    expect(segmentHandleLevel(bent, 0)).toBeCloseTo(level, 9);
    if (side === "low") expect(bent[0].tension).toBeLessThan(0.5);
    else expect(bent[0].tension).toBeGreaterThan(0.5);
    expect(bent[1]).toBe(c[1]);
  });

  it.each([
    ["rising", rising(0.3), 0.9],
    ["rising", rising(0.8), 0.55],
    ["falling", falling(0.2), 0.1],
    ["falling", falling(0.9), 0.45],
  ])("straightens a %s segment dragged past its straight line, and stops there", (_, c, level) => {
    expect(bendSegment(c, 0, level)[0].tension).toBe(0.5);
  });

  it("stops the handle at the deepest bend of the tension's side", () => {
    expect(bendSegment(rising(0.4), 0, -3)[0].tension).toBe(0);
    expect(bendSegment(rising(0.6), 0, -3)[0].tension).toBe(1);
    expect(bendSegment(falling(0.5), 0, 3)[0].tension).toBe(0);
    expect(segmentHandleLevel(bendSegment(rising(0.6), 0, -3), 0)).toBeCloseTo(0.2 + 0.6 * (1 - Math.pow(0.5, 0.1)), 9);
  });

  it("leaves a flat segment, the last anchor and a level that is no number alone", () => {
    const flat = frozenCurve([0, 0.5, 0.3], [1, 0.5, 0.5]);
    expect(bendSegment(flat, 0, 0.1)).toEqual(flat);
    expect(bendSegment(rising(0.5), 1, 0.1)).toEqual(rising(0.5));
    expect(bendSegment(rising(0.3), 0, Number.NaN)).toEqual(rising(0.3));
    expect(segmentHandleLevel(rising(0.5), 1)).toBeNull();
  });

  it("adds an anchor in x order, off the cycle's ends", () => {
    const c = frozenCurve([0, 0, 0.5], [0.5, 1, 0.5], [1, 0, 0.5]);
    expect(insertAnchor(c, 0.2, 0.3)).toEqual({ anchors: curve([0, 0, 0.5], [0.2, 0.3, 0.5], [0.5, 1, 0.5], [1, 0, 0.5]), index: 1 });
    expect(insertAnchor(c, 0, 0.3).anchors[1].x).toBe(0.01);
  });

  it("mirrors a curve in time with each segment's bend read from its other end", () => {
    expect(triples(flipHorizontal(frozenCurve([0, 0, 0.2], [0.25, 1, 0.5], [1, 0, 0.5])))).toEqual([
      [0, 0, 0.5],
      [0.75, 1, 0.8],
      [1, 0, 0.5],
    ]);
  });
});

describe("morph position", () => {
  it.each([
    [3, 0, { i0: 0, i1: 1, frac: 0 }],
    [3, 0.25, { i0: 0, i1: 1, frac: 0.5 }],
    [3, 1, { i0: 2, i1: 2, frac: 0 }],
    [3, 1.4, { i0: 2, i1: 2, frac: 0 }],
    [3, -0.2, { i0: 0, i1: 1, frac: 0 }],
  ])("%i snapshots at %f", (count, value, expected) => {
    expect(morphPosition(count, value)).toEqual(expected);
  });

  it("blends the neighbouring tables and needs two of them", () => {
    const tables = [Float32Array.of(0, 1), Float32Array.of(1, 0), Float32Array.of(0.5, 0.5)];
    expect([...blendMorphTables(tables, 0.75)!]).toEqual([0.75, 0.25]);
    expect(blendMorphTables(tables.slice(0, 1), 0.5)).toBeNull();
  });
});
