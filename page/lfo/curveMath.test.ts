import { describe, expect, it, vi } from "vitest";
import {
  cleanVerticalRedundancy,
  envNormToDb,
  getSegmentTension,
  getYAtX,
  interpolateY,
  MORPH_LUT_SIZE,
  morphShapes,
  removeAnchors,
  sampleCurve,
  toData,
  toScreen,
  updateActiveCell,
  wrapsEnds,
  type Anchor,
} from "./curveMath";
import { DRAW_MODES, RANDOM_POOL } from "./curveTables";
import { expectCurve, frozenCurve, triples, type Triple } from "../tests/support/curves";

const frozen = frozenCurve;

const FLAT = frozen([0, 0.5, 0.5], [1, 0.5, 0.5]);

describe("grid coordinates", () => {
  it("maps the data square onto the padded grid, y up", () => {
    expect(toScreen(0, 0)).toEqual({ x: 30, y: 452 });
    expect(toScreen(1, 1)).toEqual({ x: 1770, y: 30 });
    expect(toData(30, 452)).toEqual({ x: 0, y: 0 });
    const back = toData(toScreen(0.3, 0.8).x, toScreen(0.3, 0.8).y);
    expect(back.x).toBeCloseTo(0.3, 12);
    expect(back.y).toBeCloseTo(0.8, 12);
  });
});

describe("evaluating a curve", () => {
  it("interpolates straight lines in the given order", () => {
    const ramp = frozen([0, 0, 0.9], [1, 1, 0.9]);
    expect(interpolateY(ramp, 0.25)).toBeCloseTo(0.25, 12);
    expect(interpolateY(frozen([0, 0.2, 0.5], [0.5, 0.2, 0.5], [0.5, 0.9, 0.5], [1, 0.9, 0.5]), 0.5)).toBe(0.2);
    expect(interpolateY(frozen([0.2, 0.4, 0.5], [0.6, 0.8, 0.5]), 0.9)).toBe(0);
  });

  it("bends each segment by its starting anchor's tension, as the plug-in plays it", () => {
    expect(getYAtX(frozen([0, 0, 0.5], [1, 1, 0.5]), 0.3)).toBeCloseTo(0.3, 12);
    expect(getYAtX(frozen([0, 0, 0.78], [1, 1, 0.5]), 0.3)).toBeCloseTo(1 - Math.pow(0.7, 1 / (9 * 0.56 ** 3 + 1)), 12);
    expect(getYAtX(frozen([0, 1, 0.78], [1, 0, 0.5]), 0.3)).toBeGreaterThan(0.7);
    expect(getYAtX(frozen([0, 0, 0.22], [1, 1, 0.5]), 0.3)).toBeCloseTo(Math.pow(0.3, 9 * 0.56 ** 3 + 1), 12);
  });

  it("holds the end levels outside the curve and takes the left level on a vertical", () => {
    const c = frozen([0.2, 0.3, 0.5], [0.5, 0.3, 0.5], [0.5, 0.9, 0.5], [0.8, 0.7, 0.5]);
    expect(getYAtX(c, 0)).toBe(0.3);
    expect(getYAtX(c, 1)).toBe(0.7);
    expect(getYAtX(c, 0.5)).toBe(0.3);
    expect(getYAtX(frozen([0.4, 0.6, 0.5]), 0.1)).toBe(0.6);
    expect(getYAtX([], 0.4)).toBe(0);
  });

  it("takes the later level of a jump at x 0, and a morph snapshot's table the earlier one", () => {
    const sawDown = frozen([0, 0, 0.5], [0, 1, 0.5], [1, 0, 0.5]);
    expect(getYAtX(sawDown, 0)).toBe(1);
    expect(sampleCurve(sawDown)[0]).toBe(1);
    expect(sampleCurve(sawDown, "earlier")[0]).toBe(0);
    expect(sampleCurve(sawDown, "earlier")[1]).toBeCloseTo(1 - 1 / 1023, 6);
  });

  it("evaluates anchors given out of order on a sorted copy, leaving them as they were", () => {
    const shuffled = frozen([1, 1, 0.5], [0, 0, 0.5], [0.5, 0.2, 0.5]);
    expect(getYAtX(shuffled, 0.25)).toBeCloseTo(0.1, 12);
    expect(getYAtX(shuffled, 0.75)).toBeCloseTo(0.6, 12);
    expect(triples(shuffled)).toEqual([[1, 1, 0.5], [0, 0, 0.5], [0.5, 0.2, 0.5]]);
  });

  it("samples a curve into the morph table length", () => {
    const lut = sampleCurve(frozen([0, 0, 0.5], [1, 1, 0.5]));
    expect(lut).toHaveLength(MORPH_LUT_SIZE);
    expect(lut[0]).toBe(0);
    expect(lut[1023]).toBe(1);
    expect(lut[511]).toBeCloseTo(511 / 1023, 6);
  });

  it.each([
    ["no anchors", [], 0.3, 0.5],
    ["one anchor", [[0.4, 0.1, 0.8]], 0.9, 0.8],
    ["the later anchor on a vertical", [[0, 0, 0.1], [0.5, 0, 0.2], [0.5, 1, 0.3], [1, 1, 0.4]], 0.50005, 0.3],
    ["the segment's left anchor", [[0, 0, 0.1], [0.5, 0, 0.2], [1, 1, 0.4]], 0.7, 0.2],
    ["the last anchor outside", [[0.2, 0, 0.1], [0.6, 0, 0.2]], 0.9, 0.2],
  ] as [string, Triple[], number, number][])("segment tension: %s", (_, t, x, expected) => {
    expect(getSegmentTension(frozen(...t), x)).toBe(expected);
  });
});

describe("morphShapes", () => {
  const A = frozen([0, 0, 0.5], [0.5, 1, 0.7], [1, 0, 0.5]);
  const B = frozen([0, 1, 0.3], [0.25, 0.5, 0.5], [0.50005, 0, 0.5], [1, 1, 0.5]);

  it("merges the two curves' positions, close ones counting once", () => {
    expect(morphShapes(A, B, 0.5).map((a) => a.x)).toEqual([0, 0.25, 0.5, 1]);
  });

  it("reproduces curve A at s = 0 and curve B at s = 1 at every merged position", () => {
    const atA = morphShapes(A, B, 0);
    const atB = morphShapes(A, B, 1);
    for (const p of atA) expect(p.y).toBeCloseTo(getYAtX(A, p.x), 12);
    expect(atA[1].y).toBeCloseTo(0.5, 12);
    expect(atB.map((p) => p.y)).toEqual([1, 0.5, 0, 1]);
    expect(atB[0].tension).toBe(0.3);
  });

  it("blends levels and tensions linearly", () => {
    const mid = morphShapes(A, B, 0.25);
    expect(mid[0]).toEqual({ x: 0, y: 0.25, tension: 0.45 });
    expect(mid[2].y).toBeCloseTo(0.75, 12);
    expect(mid[2].tension).toBeCloseTo(0.65, 12);
  });

  it("is empty when either curve is", () => {
    expect(morphShapes([], A, 0.5)).toEqual([]);
    expect(morphShapes(A, [], 0.5)).toEqual([]);
  });
});

describe("tidying and deleting anchors", () => {
  it("keeps only the outer two of three or more anchors on one vertical", () => {
    const c = frozen([0, 0, 0.5], [0.5, 0.1, 0.5], [0.500001, 0.5, 0.5], [0.5, 0.9, 0.5], [0.7, 0.2, 0.5], [0.7, 0.4, 0.5], [1, 1, 0.5]);
    expect(triples(cleanVerticalRedundancy(c))).toEqual([
      [0, 0, 0.5],
      [0.5, 0.1, 0.5],
      [0.5, 0.9, 0.5],
      [0.7, 0.2, 0.5],
      [0.7, 0.4, 0.5],
      [1, 1, 0.5],
    ]);
    expect(triples(cleanVerticalRedundancy(frozen([0, 0, 0.5], [0, 1, 0.5])))).toEqual([[0, 0, 0.5], [0, 1, 0.5]]);
  });

  it("removes the given indices but never the first or last anchor", () => {
    const c = frozen([0, 0, 0.5], [0.3, 1, 0.5], [0.6, 0, 0.5], [1, 1, 0.5]);
    expect(removeAnchors(c, new Set())).toBe(c);
    expect(triples(removeAnchors(c, new Set([0, 1, 3])))).toEqual([[0, 0, 0.5], [0.6, 0, 0.5], [1, 1, 0.5]]);
  });
});

describe("envNormToDb", () => {
  it.each([
    [-0.5, -120],
    [0, -120],
    [0.16, -30],
    [0.33, -21],
    [0.5, -12],
    [0.92, -1.5],
    [1, 0],
    [3, 0],
  ])("%f gives %f dB", (v, db) => {
    expect(envNormToDb(v)).toBeCloseTo(db, 9);
  });
});

describe("updateActiveCell", () => {
  it.each([
    [
      "GATE ramps from the curve into the pulse",
      { cell: 1, gridX: 4, target: 0.8, base: 0.2, mode: "GATE" },
      FLAT,
      [[0, 0.5, 0.5], [0.25, 0.2, 0.5], [0.25, 0.8, 0.5], [0.5, 0.8, 0.5], [0.5, 0.2, 0.5], [1, 0.5, 0.5]],
    ],
    [
      "DOT holds the cell at the base level between inserted edges",
      { cell: 2, gridX: 4, target: 0.9, base: 0.3, mode: "DOT" },
      FLAT,
      [[0, 0.5, 0.5], [0.5, 0.5, 0.5], [0.5, 0.3, 0.5], [0.75, 0.3, 0.5], [0.75, 0.5, 0.5], [1, 0.5, 0.5]],
    ],
    [
      "TRIANGLE keeps the anchor at 0 and starts on the same vertical",
      { cell: 0, gridX: 2, target: 1, base: 0.4, mode: "TRIANGLE" },
      FLAT,
      [[0, 0.5, 0.5], [0, 0, 0.5], [0.25, 1, 0.5], [0.5, 0, 0.5], [1, 0.5, 0.5]],
    ],
    [
      "STEP_UP in the last cell has no closing anchor and keeps the end anchor",
      { cell: 3, gridX: 4, target: 0.8, base: 0.2, mode: "STEP_UP" },
      FLAT,
      [[0, 0.5, 0.5], [0.75, 0.5, 0.5], [0.75, 0, 0.5], [0.875, 0, 0.5], [0.875, 0.8, 0.5], [0.999999, 0.8, 0.5], [1, 0.5, 0.5]],
    ],
    [
      "STEP_UP closes at 0 where the curve beyond the cell lies at 0",
      { cell: 1, gridX: 4, target: 0.8, base: 0.3, mode: "STEP_UP" },
      frozen([0, 0, 0.5], [1, 0, 0.5]),
      [[0, 0, 0.5], [0.25, 0, 0.5], [0.375, 0, 0.5], [0.375, 0.8, 0.5], [0.499999, 0.8, 0.5], [0.5, 0, 0.5], [1, 0, 0.5]],
    ],
    [
      "SINE in the last cell replaces the end anchor with its own",
      { cell: 1, gridX: 2, target: 1, base: 0.5, mode: "SINE" },
      FLAT,
      [[0, 0.5, 0.5], [0.5, 0.5, 0.62], [0.625, 1, 0.38], [0.75, 0.5, 0.62], [0.875, 0, 0.38], [1, 0.5, 0.62]],
    ],
    [
      "RAMP_UP replaces the anchors inside the cell, keeping the curve's level at its edges",
      { cell: 1, gridX: 2, target: 0.6, base: 0.5, mode: "RAMP_UP" },
      frozen([0, 0.5, 0.5], [0.6, 0.9, 0.3], [0.8, 0.1, 0.5], [1, 0.5, 0.5]),
      [[0, 0.5, 0.5], [0.5, 0.5 + (0.5 / 0.6) * 0.4, 0.5], [0.5, 0, 0.5], [1, 0.6, 0.5], [1, 0.5, 0.5]],
    ],
  ] as [string, { cell: number; gridX: number; target: number; base: number; mode: string }, Anchor[], Triple[]][])(
    "%s",
    (_, { cell, gridX, target, base, mode }, before, expected) => {
      expectCurve(updateActiveCell(before, cell, target, gridX, base, mode), expected);
    },
  );

  it("reports added and removed anchors when asked", () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    const gated = updateActiveCell(FLAT, 1, 0.8, 4, 0.2, "GATE", true);
    updateActiveCell(gated, 1, 0.8, 4, 0.2, "GATE", true);
    const held = updateActiveCell(gated, 1, 0.2, 4, 0.2, "DOT", true);
    updateActiveCell(FLAT, 1, 0.8, 4, 0.2, "GATE");
    expect(triples(held)).toEqual([[0, 0.5, 0.5], [0.25, 0.2, 0.5], [0.5, 0.2, 0.5], [1, 0.5, 0.5]]);
    expect(log.mock.calls).toEqual([["[LFO] GATE: ADDED 4 anchor(s) | Total: 6"], ["[LFO] DOT: REMOVED 2 anchor(s) | Total: 4"]]);
    log.mockRestore();
  });

  const modes = DRAW_MODES.map((m) => m.id);
  const bases: [string, Anchor[]][] = [
    ["flat", FLAT],
    ["square", frozen([0, 1, 0.5], [0.5, 1, 0.5], [0.5, 0, 0.5], [1, 0, 0.5])],
    ["sine", frozen(...DRAW_MODES.find((m) => m.id === "SINE")!.anchors.map((a): Triple => [a.x, a.y, a.tension]))],
  ];

  it.each(modes)("%s paints every cell into a curve that spans 0..1 in rising x, untouched arguments", (mode) => {
    for (const [, base] of bases) {
      for (const gridX of [1, 3, 4]) {
        for (let cell = 0; cell < gridX; cell++) {
          const out = updateActiveCell(base, cell, 0.7, gridX, 0.35, mode, false, wrapsEnds(mode));
          expect(out[0].x).toBe(0);
          expect(out[out.length - 1].x).toBe(1);
          for (let i = 1; i < out.length; i++) expect(out[i].x).toBeGreaterThanOrEqual(out[i - 1].x);
          for (const a of out) {
            expect(a.y).toBeGreaterThanOrEqual(0);
            expect(a.y).toBeLessThanOrEqual(1);
          }
        }
      }
    }
  });

  it.each(modes)("%s in a one-column grid with wrapped ends leaves both ends level", (mode) => {
    for (const [, base] of bases) {
      const out = updateActiveCell(base, 0, 0.7, 1, 0.35, mode, false, true);
      expect(out[out.length - 1].y).toBe(out[0].y);
    }
  });

  it("levels the far end after painting the first or last cell, unless told not to", () => {
    const ramp = frozen([0, 0.1, 0.5], [1, 0.9, 0.5]);
    expect(updateActiveCell(ramp, 0, 0.5, 4, 0.5, "DOT").at(-1)!.y).toBe(0.1);
    expect(updateActiveCell(ramp, 3, 0.5, 4, 0.5, "DOT")[0].y).toBe(0.9);
    expect(updateActiveCell(ramp, 0, 0.5, 4, 0.5, "DOT", false, false).at(-1)!.y).toBe(0.9);
  });

  it("picks random shapes from the modes that draw", () => {
    expect(RANDOM_POOL).toHaveLength(15);
    expect(RANDOM_POOL).not.toContain("DOT");
    expect(RANDOM_POOL).not.toContain("RANDOM");
    expect(["SINE", "SINE_INV", "COSINE", "COSINE_INV", "S_CURVE", "S_CURVE_INV"].some(wrapsEnds)).toBe(false);
    expect(["GATE", "STEP_UP", "TRIANGLE", "DOT"].every(wrapsEnds)).toBe(true);
  });
});
