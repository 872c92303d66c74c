// Row paging of a grid that shows a few rows at a time: which rows are in
// view, how the wheel and the scroll bar move them, and the bar's thumb.

export type GridPaging = { rows: number; maxFirst: number; scrollable: boolean };

export function gridPaging(itemCount: number, columns: number, visibleRows: number): GridPaging {
  const rows = Math.ceil(itemCount / columns);
  return { rows, maxFirst: Math.max(0, rows - visibleRows), scrollable: rows > visibleRows };
}

export function clampFirst(first: number, maxFirst: number): number {
  return Math.min(maxFirst, Math.max(0, first));
}

// One row per wheel event, down for a positive deltaY.
export function firstAfterWheel(first: number, deltaY: number, maxFirst: number): number {
  return clampFirst(first + Math.sign(deltaY), maxFirst);
}

// Items [start, end) of the rows in view.
export function visibleItems(first: number, columns: number, visibleRows: number, itemCount: number): [number, number] {
  return [first * columns, Math.min(itemCount, (first + visibleRows) * columns)];
}

export function thumbGeometry(
  first: number,
  paging: GridPaging,
  visibleRows: number,
  trackHeight: number,
): { height: number; offset: number } {
  const height = Math.max(8, (visibleRows / paging.rows) * trackHeight);
  const offset = paging.maxFirst > 0 ? (first / paging.maxFirst) * (trackHeight - height) : 0;
  return { height, offset };
}

// The row a press on the track jumps to, from the pointer's place along it.
export function firstAtTrackPoint(pointerOffset: number, trackHeight: number, maxFirst: number): number {
  const fraction = trackHeight > 0 ? Math.min(1, Math.max(0, pointerOffset / trackHeight)) : 0;
  return Math.round(fraction * maxFirst);
}

// The row while the thumb is dragged: the press's row plus the pointer's
// movement along the thumb's free travel, in rows.
export function firstAfterThumbDrag(
  startFirst: number,
  pointerMovement: number,
  trackHeight: number,
  thumbHeight: number,
  maxFirst: number,
): number {
  const travel = trackHeight - thumbHeight;
  if (travel <= 0) return startFirst;
  return clampFirst(startFirst + Math.round((pointerMovement / travel) * maxFirst), maxFirst);
}
