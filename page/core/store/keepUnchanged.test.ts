import { describe, expect, it } from "vitest";
import { keepUnchangedItems, keepUnchangedRecords, sameValue, showsSame } from "./keepUnchanged";

describe("sameValue", () => {
  it.each([
    [{ a: 1, b: [1, { c: "x" }] }, { b: [1, { c: "x" }], a: 1 }, true],
    [{ a: 1 }, { a: 1, b: undefined }, false],
    [{ a: undefined }, { b: undefined }, false],
    [[1, 2], [1, 2, 3], false],
    [[1, 2], { 0: 1, 1: 2 }, false],
    [{ a: null }, { a: {} }, false],
    [{ a: 0 }, { a: "0" }, false],
    [NaN, NaN, true],
    [new Set([1]), new Set([2]), false],
  ])("%j and %j: %s", (a, b, same) => {
    expect(sameValue(a, b)).toBe(same);
  });
});

describe("keepUnchangedRecords", () => {
  it("keeps each equal record's object, and the map itself when nothing changed", () => {
    const before = { "knob-1": { value: 0.1 }, "knob-2": { value: 0.2, modArcs: [{ controlId: "c" }] } };
    const same = keepUnchangedRecords(before, { "knob-1": { value: 0.1 }, "knob-2": { value: 0.2, modArcs: [{ controlId: "c" }] } });
    expect(same).toBe(before);

    const next = keepUnchangedRecords(before, { "knob-1": { value: 0.1 }, "knob-2": { value: 0.3 }, "knob-3": { value: 0 } });
    expect(next).not.toBe(before);
    expect(next["knob-1"]).toBe(before["knob-1"]);
    expect(next).toEqual({ "knob-1": { value: 0.1 }, "knob-2": { value: 0.3 }, "knob-3": { value: 0 } });

    // A record that went makes a new map even when every other one is kept.
    const fewer = keepUnchangedRecords(before, { "knob-1": { value: 0.1 } });
    expect(fewer).toEqual({ "knob-1": { value: 0.1 } });
    expect(fewer["knob-1"]).toBe(before["knob-1"]);
  });
});

describe("canvas items from a new document", () => {
  const incoming = { id: "knob-1", type: "knob", position: { x: 200, y: 0 }, data: { label: "Cutoff" } };

  it.each([
    ["measured by the library", { measured: { width: 176, height: 176 } }, true],
    ["with the canvas's estimate of its size", { initialWidth: 176, initialHeight: 176, handles: [] }, true],
    ["not selected", { selected: false, dragging: false }, true],
    ["selected here while the document has no selection", { selected: true }, false],
    ["moved here", { position: { x: 400, y: 0 } }, false],
    ["with a field the document dropped", { parentId: "comment-1" }, false],
  ])("an item %s shows the same: %s", (_what, extra, same) => {
    expect(showsSame({ ...incoming, ...extra }, incoming)).toBe(same);
  });

  it("keep the shown objects where they show the same, and the list itself when all do", () => {
    const a = { id: "a", data: { v: 1 }, measured: { width: 1, height: 1 } };
    const b = { id: "b", data: { v: 2 } };
    const shown = [a, b];
    expect(keepUnchangedItems(shown, [{ id: "a", data: { v: 1 } }, { id: "b", data: { v: 2 } }])).toBe(shown);

    const changed = keepUnchangedItems(shown, [{ id: "b", data: { v: 2 } }, { id: "a", data: { v: 9 } }, { id: "c" }]);
    expect(changed).toEqual([b, { id: "a", data: { v: 9 } }, { id: "c" }]);
    expect(changed[0]).toBe(b);

    // The same items in another order make a new list of the same objects.
    const reordered = keepUnchangedItems(shown, [{ id: "b", data: { v: 2 } }, { id: "a", data: { v: 1 } }]);
    expect(reordered).not.toBe(shown);
    expect(reordered[0]).toBe(b);
    expect(reordered[1]).toBe(a);
  });
});
