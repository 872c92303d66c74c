// Curves for the LFO editor's tests, written as (x, y, tension) triples.
import { expect } from "vitest";
import type { CurveAnchor } from "../../core/store/records";

export type Triple = [number, number, number];

export const curve = (...t: Triple[]): CurveAnchor[] => t.map(([x, y, tension]) => ({ x, y, tension }));

export const triples = (anchors: ReadonlyArray<CurveAnchor>): Triple[] => anchors.map((a) => [a.x, a.y, a.tension]);

// A frozen curve: a function that writes into its argument throws.
export const frozenCurve = (...t: Triple[]): CurveAnchor[] =>
  Object.freeze(curve(...t).map((a) => Object.freeze(a))) as CurveAnchor[];

// The same curve to 9 decimals, anchor by anchor.
export function expectCurve(actual: ReadonlyArray<CurveAnchor>, expected: ReadonlyArray<CurveAnchor> | Triple[]) {
  const want = expected.map((e): Triple => (Array.isArray(e) ? e : [e.x, e.y, e.tension]));
  expect(actual).toHaveLength(want.length);
  actual.forEach((a, i) => {
    expect(a.x, `x of anchor ${i}`).toBeCloseTo(want[i][0], 9);
    expect(a.y, `y of anchor ${i}`).toBeCloseTo(want[i][1], 9);
    expect(a.tension, `tension of anchor ${i}`).toBeCloseTo(want[i][2], 9);
  });
}
