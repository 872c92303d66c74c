import { describe, expect, it } from "vitest";
import { activeAfterRemove, loadedSlots, movedSlots, renamedTo, toggledVisibility } from "./slotRules";
import type { SlotState } from "../../core/store/records";

const slot = (id: string, extra: Partial<SlotState> = {}): SlotState => ({
  id,
  name: id.toUpperCase(),
  automationBypassed: false,
  alwaysVisible: false,
  ...extra,
});
const three = [slot("a"), slot("b"), slot("c")];
const ids = (slots: SlotState[] | undefined) => slots?.map((s) => s.id);

describe("removing a slot", () => {
  it.each([
    ["the active last slot: the one before it", "c", "c", ["a", "b"], "b"],
    ["the active first slot: the one that takes its place", "a", "a", ["b", "c"], "b"],
    ["the active middle slot: the one after it", "b", "b", ["a", "c"], "c"],
    ["another slot: the active one stays", "a", "c", ["b", "c"], "c"],
    ["with no active slot: still none", "b", null, ["a", "c"], null],
  ])("%s", (_, removed, active, rest, nextActive) => {
    const next = activeAfterRemove(three, removed, active);
    expect(ids(next?.slots)).toEqual(rest);
    expect(next?.activeId).toBe(nextActive);
  });

  it("refuses the only slot and an id the list lacks", () => {
    expect(activeAfterRemove([slot("a")], "a", "a")).toBeNull();
    expect(activeAfterRemove(three, "z", "a")).toBeNull();
  });
});

describe("renaming and pinning", () => {
  it.each([
    ["  Drums  ", "Drums"],
    ["Bass", "Bass"],
    ["", null],
    ["   \t ", null],
  ])("the draft %j renames to %j", (draft, name) => {
    expect(renamedTo(draft)).toBe(name);
  });

  it("flips the pin, an absent flag counting as off", () => {
    expect(toggledVisibility(slot("a", { alwaysVisible: true }))).toBe(false);
    expect(toggledVisibility(slot("a"))).toBe(true);
    expect(toggledVisibility({} as SlotState)).toBe(true);
  });
});

describe("moving a slot", () => {
  it.each([
    [0, 2, ["b", "c", "a"]],
    [2, 0, ["c", "a", "b"]],
    [1, 2, ["a", "c", "b"]],
  ])("from %i to %i gives %j, leaving the list itself alone", (from, to, order) => {
    const before = [...three];
    expect(ids(movedSlots(three, from, to) ?? undefined)).toEqual(order);
    expect(three).toEqual(before);
  });

  it.each([
    [1, 1],
    [-1, 0],
    [0, 3],
    [Number.NaN, 1],
  ])("ignores a move from %d to %d", (from, to) => {
    expect(movedSlots(three, from, to)).toBeNull();
  });
});

describe("a loaded document's slots", () => {
  it("takes the selected slot, or the first when none is named, and a view only with zoom, x and y", () => {
    expect(loadedSlots({ slots: three, selectedSlotId: "b", viewport: { zoom: 2, x: 10, y: -5 } })).toEqual({
      slots: three,
      activeSlotId: "b",
      viewport: { x: 10, y: -5, zoom: 2 },
    });
    expect(loadedSlots({ slots: three, selectedSlotId: "", viewport: { zoom: 2, y: 3 } })).toEqual({
      slots: three,
      activeSlotId: "a",
      viewport: null,
    });
  });

  it.each([
    ["an empty list", { slots: [], selectedSlotId: "a", viewport: null }],
    ["no list", { selectedSlotId: "a" }],
    ["a slot without id", { slots: [slot("a"), { name: "x" }], selectedSlotId: "a" }],
    ["no detail", null],
  ])("changes nothing for %s", (_, detail) => {
    expect(loadedSlots(detail)).toBeNull();
  });
});
