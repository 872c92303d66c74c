import { describe, expect, it } from "vitest";
import { curvePoint, depthText, skewCurvePath, skewFromPointer, sliderToExponent, typedDepth } from "./linkMath";

describe("typed depth", () => {
  it.each([
    ["250", 1],
    ["-40", -0.4],
    [" 12.5 ", 0.125],
    ["-1000", -1],
    ["0", 0],
    ["x", null],
    ["", null],
    ["   ", null],
    ["12abc", null],
    ["0,3", 0.003],
    ["-9,5", -0.095],
    ["1,000", 0.01],
    ["0,2.5", 0],
    ["50%", 0.5],
    [" 50 % ", 0.5],
    ["-100%", -1],
    ["\u221240", -0.4],
    ["1e1", 0.1],
    ["%", null],
    ["50%%", null],
    ["50 dB", null],
    ["Infinity", null],
  ] as const)("%j sets %s", (text, depth) => {
    expect(typedDepth(text)).toBe(depth);
  });

  it("shows the depth in percent with one decimal", () => {
    expect([depthText(0.5), depthText(-0.4), depthText(1)]).toEqual(["50.0%", "-40.0%", "100.0%"]);
  });
});

describe("skew curve", () => {
  const yAt = (path: string, k: number) => Number(path.split(" ")[2 * k + 1].split(",")[1]);

  it.each([
    [0, 4],
    [0.5, 1],
    [1, 0.25],
  ])("skew %s bends with exponent %s", (skew, p) => {
    expect(sliderToExponent(skew)).toBeCloseTo(p, 12);
  });

  it("draws the diagonal at 0.5, bends downward at 0 and upward at 1", () => {
    const size = 70;
    const [, yDiagonal] = curvePoint(size, 0.5, 0.5);
    const [, yDown] = curvePoint(size, 0.5, 0.0625);
    const [, yUp] = curvePoint(size, 0.5, Math.pow(0.5, 0.25));
    expect(yAt(skewCurvePath(size, 0.5), 20)).toBeCloseTo(yDiagonal, 1);
    expect(yAt(skewCurvePath(size, 0), 20)).toBeCloseTo(yDown, 1);
    expect(yAt(skewCurvePath(size, 1), 20)).toBeCloseTo(yUp, 1);
    const path = skewCurvePath(size, 0);
    expect(path.split(" L ")).toHaveLength(41);
    expect(path.startsWith("M 6.0,64.0")).toBe(true);
    expect(path.endsWith("L 64.0,6.0")).toBe(true);
  });

  it("maps the pointer's height inside the padding to 1..0, clamped, at any drawn height", () => {
    expect(skewFromPointer(100 + 6, 100, 70, 70)).toBe(1);
    expect(skewFromPointer(100 + 64, 100, 70, 70)).toBe(0);
    expect(skewFromPointer(100 + 35, 100, 70, 70)).toBeCloseTo(0.5, 9);
    expect(skewFromPointer(0, 100, 70, 70)).toBe(1);
    expect(skewFromPointer(500, 100, 70, 70)).toBe(0);
    // Zoomed to twice the size: the same fraction of the square.
    expect(skewFromPointer(100 + 70, 100, 140, 70)).toBeCloseTo(0.5, 9);
  });
});
