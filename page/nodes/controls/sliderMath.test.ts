import { describe, expect, it } from "vitest";
import { fillSpan, fineMove, norm, overlaySpan, valueAtFraction } from "./sliderMath";

const depth = { min: -1, max: 1 };

describe("slider arithmetic", () => {
  it("puts the thumb at the value's fraction of the range", () => {
    expect([norm(-1, depth), norm(0, depth), norm(0.5, depth)]).toEqual([0, 0.5, 0.75]);
    expect(norm(3, { min: 1, max: 1 })).toBe(0);
  });

  it("jumps to the pointer, clamped to the track", () => {
    expect([valueAtFraction(-0.2, depth), valueAtFraction(0.25, depth), valueAtFraction(1.5, depth)]).toEqual([-1, -0.5, 1]);
  });

  it("moves 0.2 of a -1..1 range for 100 px with Shift, clamped at the ends", () => {
    let value = 0.1;
    for (let i = 0; i < 10; i++) value = fineMove(value, 10, depth);
    expect(value).toBeCloseTo(0.3, 9);
    expect(fineMove(0.95, 100, depth)).toBe(1);
    expect(fineMove(0.5, -100, { min: 0, max: 1 })).toBeCloseTo(0.4, 9);
  });

  it.each([
    [0.75, false, { left: 50, width: 25 }],
    [0.25, false, { left: 25, width: 25 }],
    [0.75, true, { left: 25, width: 50 }],
    [0.5, true, { left: 50, width: 0 }],
  ])("fills from the middle to norm %s (bipolar %s)", (n, bipolar, span) => {
    expect(fillSpan(n, bipolar)).toEqual(span);
  });

  it("overlays the modulation up to the clamped modulated value", () => {
    expect(overlaySpan(0.5, 0.2, { min: 0, max: 1 })).toEqual({ left: 50, width: expect.closeTo(20, 9) });
    expect(overlaySpan(0.9, 0.5, { min: 0, max: 1 })).toEqual({ left: 90, width: expect.closeTo(10, 9) });
    expect(overlaySpan(0.3, -0.5, { min: 0, max: 1 })).toEqual({ left: 0, width: 30 });
  });
});
