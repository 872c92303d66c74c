// Drags and comment resizes on the canvas: records the drag's start, applies
// and reports the drop (moves.ts), takes the native side's position reply,
// and finishes comment resizes (commentResize.ts).
import { useCallback, useEffect, useRef } from "react";
import type { Node, NodeChange } from "@xyflow/react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { applyPlacements, beginDrag, endDrag, positionReply, type DragState } from "./moves";
import { endResize } from "./commentResize";
import type { XY } from "./geometry";

export interface NodeMovesOptions {
  nodes: () => Node[];
  updateNodes: (change: (nodes: Node[]) => Node[]) => void;
  /** Client point to canvas point; null before the canvas exists. */
  toCanvas: (client: XY) => XY | null;
  grid: number;
}

/** Where a pointer or touch event happened, in client coordinates. */
export function clientPoint(event: MouseEvent | TouchEvent | null | undefined): XY | null {
  if (!event) return null;
  if ("clientX" in event && Number.isFinite(event.clientX)) return { x: event.clientX, y: event.clientY };
  const touch = "changedTouches" in event ? event.changedTouches?.[0] : undefined;
  return touch ? { x: touch.clientX, y: touch.clientY } : null;
}

export function useNodeMoves({ nodes, updateNodes, toCanvas, grid }: NodeMovesOptions) {
  const drag = useRef<DragState | null>(null);
  const skip = useRef(new Set<string>());
  const resizeStarts = useRef(new Map<string, XY>());
  const pushedOut = useRef(new Set<string>());
  const latest = useRef({ nodes, toCanvas, grid });
  latest.current = { nodes, toCanvas, grid };

  const pointerOnCanvas = (event: MouseEvent | TouchEvent) => {
    const client = clientPoint(event);
    return client ? latest.current.toCanvas(client) : null;
  };

  const onNodeDragStart = useCallback((event: MouseEvent | TouchEvent, node: Node) => {
    drag.current = beginDrag(latest.current.nodes(), node.id, pointerOnCanvas(event));
    skip.current.clear();
  }, []);

  const onNodeDragStop = useCallback(
    (event: MouseEvent | TouchEvent, node: Node) => {
      const current = latest.current.nodes();
      const state = drag.current ?? beginDrag(current, node.id, null);
      drag.current = null;
      const outcome = endDrag(current, state, node.id, pointerOnCanvas(event), latest.current.grid);
      updateNodes((list) => applyPlacements(list, outcome.placements));
      for (const e of outcome.events) sendToJuce(e.name, e.payload);
      for (const id of outcome.skip) skip.current.add(id);
    },
    [updateNodes],
  );

  useEffect(() => {
    const onReply = (event: Event) => {
      const placements = positionReply(latest.current.nodes(), (event as CustomEvent).detail, skip.current);
      if (placements.length > 0) updateNodes((list) => applyPlacements(list, placements));
      skip.current.clear();
    };
    window.addEventListener("nodesPositionUpdate", onReply);
    return () => window.removeEventListener("nodesPositionUpdate", onReply);
  }, [updateNodes]);

  const commentResizeStarted = useCallback((id: string) => {
    const comment = latest.current.nodes().find((n) => n.id === id);
    if (comment) resizeStarts.current.set(id, { ...comment.position });
  }, []);

  const commentResizeEnded = useCallback(
    (id: string) => {
      const current = latest.current.nodes();
      const comment = current.find((n) => n.id === id);
      const start = resizeStarts.current.get(id) ?? comment?.position;
      resizeStarts.current.delete(id);
      if (!start) return;
      const outcome = endResize(current, id, start, latest.current.grid);
      if (!outcome) return;
      const { position, width, height } = outcome.comment;
      updateNodes((list) =>
        applyPlacements(list, outcome.placements).map((n) =>
          n.id === id ? { ...n, position: { ...position }, width, height, data: { ...n.data, width, height } } : n,
        ),
      );
      sendToJuce(outcome.event.name, outcome.event.payload);
      for (const pushed of outcome.pushedOut) pushedOut.current.add(pushed);
      if (outcome.pushedOut.length > 0)
        setTimeout(() => {
          for (const pushed of outcome.pushedOut) pushedOut.current.delete(pushed);
        }, 100);
    },
    [updateNodes],
  );

  /** Node changes without those for nodes a comment resize has just pushed out. */
  const filterChanges = useCallback(
    (changes: NodeChange[]) => changes.filter((change) => !("id" in change && pushedOut.current.has(change.id))),
    [],
  );

  return { onNodeDragStart, onNodeDragStop, commentResizeStarted, commentResizeEnded, filterChanges };
}
