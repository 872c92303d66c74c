import { describe, expect, it } from "vitest";
import type { ModRow, SelectedNodeIds } from "../../core/store/records";
import {
  SYNC_RATE_OPTIONS,
  isRowHighlighted,
  rateMenuOpensUp,
  rowClick,
  tableColumns,
  tableHeadings,
  tableWidth,
} from "./tableLayout";

const linkRow: ModRow = { id: "Macro1-0-0", macro: "Sweep", macroId: "macro-a", isLfoMacro: false, controlId: "control-a", param: "Cutoff", paramId: "knob-a" };
const macroDest: ModRow = { id: "Macro1-1-1", macro: "Sweep", macroId: "macro-a", controlId: "control-b", param: "Other", isDestMacro: true, isDestLfo: false, destMacroId: "macro-b" };
const lfoRow: ModRow = { id: "LFO1-1-2", macro: "Wobble", macroId: "lfo-a", isLfoMacro: true, controlId: "control-c", param: "Res", paramId: "knob-b" };
const orphan: ModRow = { id: "orphan-UnAssigned-3", macro: "---", isLfoMacro: false, controlId: "control-d", param: "---" };

const none: SelectedNodeIds = { macroIds: [], controlIds: [], knobIds: [] };

describe("table shape", () => {
  it("is 480 px with six columns without LFO sources and 544 px with the LFO column", () => {
    expect(tableWidth([linkRow, orphan], true)).toBe(480);
    expect(tableWidth([linkRow, lfoRow], true)).toBe(544);
    expect(tableWidth([linkRow, lfoRow], false)).toBe(0);
    expect(tableColumns(false).split(" ")).toHaveLength(6);
    expect(tableColumns(true)).toBe("120px 60px 100px 36px 36px 1fr 36px");
    expect(tableHeadings(false).map((h) => h.label)).toEqual(["Macro", "Range", "Bi", "Dir", "Dest", "Byp"]);
    expect(tableHeadings(true).map((h) => h.title ?? "")).toEqual(["", "", "", "Bipolar", "Direction", "", "Bypass"]);
  });

  it("lists the thirty sync rates with 1/4 among them, and opens rate menus upward from the fifth row", () => {
    expect(SYNC_RATE_OPTIONS).toHaveLength(30);
    expect(SYNC_RATE_OPTIONS[0]).toEqual({ label: "4Bar", value: "4Bar" });
    expect(SYNC_RATE_OPTIONS[29].value).toBe("1/64T");
    expect(SYNC_RATE_OPTIONS[15].value).toBe("1/4");
    expect([0, 3, 4, 9].map(rateMenuOpensUp)).toEqual([false, false, true, true]);
  });
});

describe("row highlight", () => {
  const rows = [linkRow, macroDest, lfoRow, orphan];
  const lit = (selected: SelectedNodeIds, clicked: string | null = null) =>
    rows.filter((row) => isRowHighlighted(row, clicked, selected)).map((row) => row.id);

  it.each([
    ["nothing selected", none, []],
    ["a knob", { ...none, knobIds: ["knob-a"] }, ["Macro1-0-0"]],
    ["a macro as source", { ...none, macroIds: ["macro-a"] }, ["Macro1-0-0", "Macro1-1-1"]],
    ["a macro as destination", { ...none, macroIds: ["macro-b"] }, ["Macro1-1-1"]],
    ["an LFO", { ...none, macroIds: ["lfo-a"] }, ["LFO1-1-2"]],
    ["a free link", { ...none, controlIds: ["control-d"] }, ["orphan-UnAssigned-3"]],
    ["a knob id among the link ids", { ...none, controlIds: ["knob-a"] }, []],
  ])("%s", (_name, selected, expected) => {
    expect(lit(selected)).toEqual(expected);
  });

  it("keeps the clicked row lit whatever the canvas selects", () => {
    expect(lit(none, "Macro1-1-1")).toEqual(["Macro1-1-1"]);
    expect(lit({ ...none, knobIds: ["knob-b"] }, "Macro1-1-1")).toEqual(["Macro1-1-1", "LFO1-1-2"]);
  });

  it("asks the canvas for the row's source, link and knob, empty where the row has none", () => {
    expect(rowClick(linkRow)).toEqual({ macroId: "macro-a", controlId: "control-a", paramId: "knob-a" });
    expect(rowClick(orphan)).toEqual({ macroId: "", controlId: "control-d", paramId: "" });
  });
});
