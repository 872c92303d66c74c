// The modulation table's shape: its width and columns (an LFO column only
// when some row has an LFO source), which rows are highlighted, and the
// sync rates of the LFO rate menu.
import type { ModRow, SelectedNodeIds } from "../../core/store/records";

export const TABLE_WIDTH_BASE = 480;
export const LFO_COLUMN_WIDTH = 64;

export const hasLfoSource = (rows: readonly ModRow[]) => rows.some((row) => row.isLfoMacro === true);

export function tableWidth(rows: readonly ModRow[], open: boolean): number {
  if (!open) return 0;
  return TABLE_WIDTH_BASE + (hasLfoSource(rows) ? LFO_COLUMN_WIDTH : 0);
}

export function tableColumns(withLfo: boolean): string {
  return withLfo ? "120px 60px 100px 36px 36px 1fr 36px" : "120px 100px 36px 36px 1fr 36px";
}

export type Heading = { label: string; title?: string };

export function tableHeadings(withLfo: boolean): Heading[] {
  return [
    { label: "Macro" },
    ...(withLfo ? [{ label: "LFO" }] : []),
    { label: "Range" },
    { label: "Bi", title: "Bipolar" },
    { label: "Dir", title: "Direction" },
    { label: "Dest" },
    { label: "Byp", title: "Bypass" },
  ];
}

/** A text field of a row, or "" when absent. */
export const rowText = (row: ModRow, key: string): string => (typeof row[key] === "string" ? (row[key] as string) : "");

export function isRowHighlighted(row: ModRow, lastClickedId: string | null, selected: SelectedNodeIds): boolean {
  if (lastClickedId !== null && row.id === lastClickedId) return true;
  const macroId = rowText(row, "macroId");
  const destMacroId = rowText(row, "destMacroId");
  const controlId = rowText(row, "controlId");
  const paramId = rowText(row, "paramId");
  return (
    (macroId !== "" && selected.macroIds.includes(macroId)) ||
    (destMacroId !== "" && selected.macroIds.includes(destMacroId)) ||
    (controlId !== "" && selected.controlIds.includes(controlId)) ||
    (paramId !== "" && selected.knobIds.includes(paramId))
  );
}

/** What a row click asks the canvas to select. */
export function rowClick(row: ModRow) {
  return { macroId: rowText(row, "macroId"), controlId: rowText(row, "controlId"), paramId: rowText(row, "paramId") };
}

export const SYNC_RATE_OPTIONS: { label: string; value: string }[] = [
  "4Bar", "4Bar D", "4Bar T", "3Bar", "3Bar D", "3Bar T", "2Bar", "2Bar D", "2Bar T",
  "Bar", "Bar D", "Bar T", "1/2", "1/2D", "1/2T", "1/4", "1/4D", "1/4T",
  "1/8", "1/8D", "1/8T", "1/16", "1/16D", "1/16T", "1/32", "1/32D", "1/32T",
  "1/64", "1/64D", "1/64T",
].map((rate) => ({ label: rate, value: rate }));

export const DEFAULT_SYNC_RATE = "1/4";

/** Rate menus of the first four rows open downward, the rest upward. */
export const rateMenuOpensUp = (rowIndex: number) => rowIndex >= 4;
