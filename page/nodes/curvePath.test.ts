import { describe, expect, it } from "vitest";
import { generateLfoPath, getExponent, segmentShape, warpTension } from "./curvePath";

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
    [0, 0],
    [0.25, 0.0625],
    [0.5, 0.5],
    [0.75, 0.9375],
    [1, 1],
  ])("warpTension(%f) = %f", (t, w) => {
    expect(warpTension(t)).toBeCloseTo(w, 12);
  });

  it("is straight at 0.5 and mirrors around it", () => {
    expect(getExponent(0.5)).toBe(1);
    for (const t of [0, 0.1, 0.22, 0.38, 0.49]) {
      expect(warpTension(1 - t)).toBeCloseTo(1 - warpTension(t), 12);
      expect(getExponent(1 - t)).toBeCloseTo(getExponent(t), 6);
    }
  });

  it("keeps the exponent finite at the extremes", () => {
    expect(getExponent(0)).toBeCloseTo(Math.log(1e-8) / Math.log(0.5), 9);
    expect(getExponent(1)).toBeCloseTo(Math.log(1e-8) / Math.log(0.5), 6);
  });

  it("bends a segment above the straight line for tension over 0.5 and below it under", () => {
    expect(segmentShape(0.5, 0.3)).toBeCloseTo(0.3, 12);
    expect(segmentShape(0.78, 0.3)).toBeGreaterThan(0.3);
    expect(segmentShape(0.22, 0.3)).toBeLessThan(0.3);
    for (const tension of [0, 0.22, 0.78, 1]) {
      expect(segmentShape(tension, 0)).toBeCloseTo(0, 9);
      expect(segmentShape(tension, 1)).toBeCloseTo(1, 9);
    }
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
    const e = getExponent(0.78);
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
