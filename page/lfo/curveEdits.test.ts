import { describe, expect, it } from "vitest";
import { curve, expectCurve, frozenCurve, triples } from "../tests/support/curves";
import { blendMorphTables, bendSegment, flipHorizontal, insertAnchor, morphPosition, moveAnchors } from "./curveEdits";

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
  it("bends toward a falling segment's end when the pointer goes down, and leaves the last anchor alone", () => {
    const c = frozenCurve([0, 1, 0.5], [1, 0, 0.5]);
    expect(bendSegment(c, 0, 10)[0].tension).toBeCloseTo(0.52, 12);
    expect(bendSegment(c, 1, 10)).toEqual(c);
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
