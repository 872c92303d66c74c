import { describe, expect, it } from "vitest";
import { curveLevelAt, generateLfoPath, segmentShape, tensionExponent } from "./curvePath";

const pts = (...triples: [number, number, number][]) => triples.map(([x, y, tension]) => ({ x, y, tension }));

// "M x y L x y ..." back into [command, x, y] triples.
function parsePath(d: string): [string, string, string][] {
  const words = d.split(" ");
  const out: [string, string, string][] = [];
  for (let i = 0; i < words.length; i += 3) out.push([words[i], words[i + 1], words[i + 2]]);
  return out;
}

describe("tension law", () => {
  it.each([
    [0, 10],
    [0.25, 2.125],
    [0.5, 1],
    [0.75, 1 / 2.125],
    [1, 0.1],
  ])("tensionExponent(%f) = %f", (k, e) => {
    expect(tensionExponent(k)).toBeCloseTo(e, 12);
  });

  it("bends a rising segment below its straight line on both sides of 0.5 and keeps its ends", () => {
    expect(segmentShape(0.5, 0.3)).toBeCloseTo(0.3, 12);
    for (const tension of [0, 0.05, 0.22, 0.78, 0.95, 1]) {
      expect(segmentShape(tension, 0.3), `tension ${tension}`).toBeLessThan(0.3);
      expect(segmentShape(tension, 0)).toBeCloseTo(0, 9);
      expect(segmentShape(tension, 1)).toBeCloseTo(1, 9);
    }
    expect(segmentShape(1, 0.5)).toBeCloseTo(1 - Math.pow(0.5, 0.1), 12);
  });

  it("takes a tension out of range at the nearer end and one that is not a number as straight", () => {
    expect(segmentShape(1.7, 0.4)).toBe(segmentShape(1, 0.4));
    expect(segmentShape(-3, 0.4)).toBe(segmentShape(0, 0.4));
    expect(segmentShape(NaN, 0.4)).toBeCloseTo(0.4, 12);
  });
});

describe("curveLevelAt", () => {
  const saw = pts([0, 0, 0.5], [0, 1, 0.5], [1, 0, 0.5]);
  const square = pts([0, 1, 0.5], [0.5, 1, 0.5], [0.5, 0, 0.5], [0.5, 0.3, 0.5], [1, 0, 0.5]);

  it.each([
    ["a jump at the start, later rule", saw, 0, "later", 1],
    ["a jump at the start, earlier rule", saw, 0, "earlier", 0],
    ["before an inner first anchor", pts([0.25, 0.4, 0.5], [0.5, 0.8, 0.5]), 0.1, "later", 0.4],
    ["after the last anchor", pts([0.25, 0.4, 0.5], [0.5, 0.8, 0.5]), 0.9, "later", 0.8],
    ["the end of the segment before an inner jump", square, 0.5, "later", 1],
    ["a single anchor", pts([0.3, 0.7, 0.1]), 0.9, "later", 0.7],
    ["no anchors", [], 0.5, "later", 0],
  ] as const)("%s", (_, anchors, x, rule, level) => {
    expect(curveLevelAt(anchors, x, rule)).toBeCloseTo(level, 9);
  });

  it("follows the segment after a run of anchors on one vertical", () => {
    expect(curveLevelAt(square, 0.75)).toBeCloseTo(0.15, 9);
  });
});

describe("generateLfoPath", () => {
  it("is empty for fewer than two anchors", () => {
    expect(generateLfoPath([], 50, 30, 2)).toBe("");
    expect(generateLfoPath(pts([0, 0.5, 0.5]), 50, 30, 2)).toBe("");
  });

  it("draws a flat curve as a horizontal line through the box's middle", () => {
    const d = generateLfoPath(pts([0, 0.5, 0.5], [1, 0.5, 0.5]), 50, 30, 2, 10);
    const points = parsePath(d);
    expect(points).toHaveLength(11);
    expect(points[0]).toEqual(["M", "2.0", "15.0"]);
    expect(points[10]).toEqual(["L", "48.0", "15.0"]);
    expect(points.slice(1).every(([c, , y]) => c === "L" && y === "15.0")).toBe(true);
    expect(points[1][1]).toBe("6.6");
  });

  it("traces a bent segment through the segment shape, one decimal per coordinate", () => {
    const d = generateLfoPath(pts([0, 0, 0.78], [1, 1, 0.5]), 40, 30, 2, 4);
    const e = 1 / (9 * Math.pow(0.56, 3) + 1);
    const expected = [0, 0.25, 0.5, 0.75, 1].map((t) => {
      const c = 1 - Math.pow(1 - t, e);
      return [(2 + t * 36).toFixed(1), (28 - c * 26).toFixed(1)];
    });
    expect(parsePath(d).map(([, x, y]) => [x, y])).toEqual(expected);
  });

  it("draws inner verticals as lines and, with the edge break, only moves at the cycle's ends", () => {
    const saw = pts([0, 0, 0.5], [0, 1, 0.5], [1, 0, 0.5]);
    expect(generateLfoPath(saw, 40, 30, 2, 2)).toBe("M 2.0 28.0 L 2.0 2.0 L 2.0 2.0 L 20.0 15.0 L 38.0 28.0");
    expect(generateLfoPath(saw, 40, 30, 2, 2, true)).toBe("M 2.0 2.0 L 2.0 2.0 L 20.0 15.0 L 38.0 28.0");

    const square = pts([0, 1, 0.5], [0.5, 1, 0.5], [0.5, 0, 0.5], [1, 0, 0.5]);
    expect(generateLfoPath(square, 40, 30, 2, 1, true)).toBe("M 2.0 2.0 L 20.0 2.0 L 20.0 28.0 L 20.0 28.0 L 38.0 28.0");

    const rampThenDrop = pts([0, 0, 0.5], [1, 1, 0.5], [1, 0, 0.5]);
    expect(generateLfoPath(rampThenDrop, 40, 30, 2, 1, true)).toBe("M 2.0 28.0 L 38.0 2.0 M 38.0 28.0");
  });
});
