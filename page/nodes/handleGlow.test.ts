import { describe, expect, it } from "vitest";
import { isValidSource, isValidTarget } from "./handleGlow";

const TYPES = ["macro", "lfoDrawer", "control", "knob", "comment"] as const;

// Rows: where the drag started; columns: the node asked, in TYPES order.
const TARGET_MATRIX: Record<string, number[]> = {
  macro: [1, 1, 1, 1, 0],
  lfoDrawer: [1, 1, 1, 1, 0],
  control: [1, 1, 0, 1, 0],
  knob: [0, 0, 0, 0, 0],
  comment: [0, 0, 0, 0, 0],
};

const SOURCE_MATRIX: Record<string, number[]> = {
  knob: [1, 1, 1, 0, 0],
  control: [1, 1, 0, 0, 0],
  macro: [1, 1, 1, 0, 0],
  lfoDrawer: [1, 1, 1, 0, 0],
  comment: [0, 0, 0, 0, 0],
};

describe("handle glow", () => {
  it.each(Object.entries(TARGET_MATRIX))("from a %s output, the inputs that light up", (from, row) => {
    expect(TYPES.map((t) => (isValidTarget(from, t) ? 1 : 0))).toEqual(row);
  });

  it.each(Object.entries(SOURCE_MATRIX))("from a %s input, the outputs that light up", (from, row) => {
    expect(TYPES.map((t) => (isValidSource(from, t) ? 1 : 0))).toEqual(row);
  });

  it("lights nothing while no connection is dragged", () => {
    for (const t of TYPES) {
      expect(isValidTarget(null, t)).toBe(false);
      expect(isValidSource(null, t)).toBe(false);
    }
    expect(isValidTarget("toString", "macro")).toBe(false);
  });
});
