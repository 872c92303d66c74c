// A grid that shows `visibleRows` rows at a time, paged by the wheel (one row
// per notch) and by a thin scroll bar of its own at its right edge.
import { useEffect, useImperativeHandle, useRef, useState, type ReactNode, type Ref } from "react";
import {
  clampFirst,
  firstAfterThumbDrag,
  firstAfterWheel,
  firstAtTrackPoint,
  gridPaging,
  thumbGeometry,
  visibleItems,
} from "./gridPaging";

export type PaginatedGridHandle = { scrollToEnd(): void };

export type PaginatedGridProps = {
  itemCount: number;
  columns: number;
  rowHeight?: number;
  visibleRows?: number;
  trackHeight?: number;
  // Renders the items [first, end) in view.
  renderItems: (first: number, end: number) => ReactNode;
  ref?: Ref<PaginatedGridHandle>;
};

const TRACK_WIDTH = 6;

export function PaginatedGrid({
  itemCount,
  columns,
  rowHeight = 22,
  visibleRows = 4,
  trackHeight,
  renderItems,
  ref,
}: PaginatedGridProps) {
  const [firstRow, setFirstRow] = useState(0);
  const [dragging, setDragging] = useState(false);
  const paging = gridPaging(itemCount, columns, visibleRows);
  const { maxFirst } = paging;
  const first = Math.min(firstRow, maxFirst);
  const height = visibleRows * rowHeight;
  const track = trackHeight ?? height;
  const thumb = thumbGeometry(first, paging, visibleRows, track);

  // Fewer items than the rows scrolled past: show the last page.
  useEffect(() => {
    if (firstRow > maxFirst) setFirstRow(maxFirst);
  }, [firstRow, maxFirst]);

  useImperativeHandle(ref, () => ({ scrollToEnd: () => setFirstRow(maxFirst) }), [maxFirst]);

  // The wheel pages the grid and goes no further: not to the canvas (which
  // would zoom) nor to the page. A native listener, so it can be cancelled.
  const rootRef = useRef<HTMLDivElement>(null);
  const maxFirstRef = useRef(maxFirst);
  maxFirstRef.current = maxFirst;
  useEffect(() => {
    const root = rootRef.current;
    if (!root) return;
    const onWheel = (e: WheelEvent) => {
      e.stopPropagation();
      e.preventDefault();
      setFirstRow((f) => firstAfterWheel(clampFirst(f, maxFirstRef.current), e.deltaY, maxFirstRef.current));
    };
    root.addEventListener("wheel", onWheel, { capture: true, passive: false });
    return () => root.removeEventListener("wheel", onWheel, { capture: true });
  }, []);

  const dragCleanup = useRef<(() => void) | null>(null);
  useEffect(() => () => dragCleanup.current?.(), []);

  const onTrackDown = (e: React.MouseEvent<HTMLDivElement>) => {
    e.stopPropagation();
    e.preventDefault();
    const rect = e.currentTarget.getBoundingClientRect();
    const startFirst = firstAtTrackPoint(e.clientY - rect.top, track, maxFirst);
    const startY = e.clientY;
    setFirstRow(startFirst);
    setDragging(true);
    const onMove = (m: MouseEvent) => {
      setFirstRow(firstAfterThumbDrag(startFirst, m.clientY - startY, track, thumb.height, maxFirst));
    };
    const onUp = () => dragCleanup.current?.();
    dragCleanup.current = () => {
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", onUp);
      dragCleanup.current = null;
      setDragging(false);
    };
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
  };

  const [start, end] = visibleItems(first, columns, visibleRows, itemCount);
  return (
    <div
      ref={rootRef}
      className="paginated-grid nowheel"
      style={{ position: "relative", display: "flex", height, overflow: "hidden" }}
    >
      <div
        style={{
          flex: 1,
          display: "grid",
          gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
          gridAutoRows: rowHeight,
          alignContent: "start",
        }}
      >
        {renderItems(start, end)}
      </div>
      {paging.scrollable && (
        <div
          className="paginated-grid-track"
          onMouseDown={onTrackDown}
          onClick={(e) => e.stopPropagation()}
          style={{
            position: "relative",
            width: TRACK_WIDTH,
            height: track,
            marginLeft: 2,
            borderRadius: 3,
            background: "var(--slider-track-bg, #1a1a1a)",
            cursor: "pointer",
          }}
        >
          <div
            className="paginated-grid-thumb"
            style={{
              position: "absolute",
              left: 0,
              top: thumb.offset,
              width: TRACK_WIDTH,
              height: thumb.height,
              borderRadius: 3,
              background: dragging ? "var(--node-border, #00f0ff)" : "var(--slider-thumb-bg, #888)",
            }}
          />
        </div>
      )}
    </div>
  );
}
