// The right mouse button anywhere in the page but its dialogs: a click opens
// the canvas menu at the pointer, a drag pans the canvas (the graph library
// does that) or, with swapped buttons, draws a lasso that selects what it
// touches. Every press asks the host for its selected tracks. The browser's
// own menu shows only with Shift.
import { useEffect, useRef, useState } from "react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { isTextField } from "../components/textTargets";
import type { Rect, XY } from "./geometry";

export interface RightButtonOptions {
  swapped: boolean;
  openMenu: (client: XY) => void;
  closeMenu: () => void;
  /** The lasso's rectangle in client coordinates, at release. */
  lassoSelect: (client: Rect) => void;
}

export type Lasso = { start: XY; end: XY };

/** A rectangle from two corners. */
export function lassoRect({ start, end }: Lasso): Rect {
  return {
    x: Math.min(start.x, end.x),
    y: Math.min(start.y, end.y),
    width: Math.abs(end.x - start.x),
    height: Math.abs(end.y - start.y),
  };
}

const MOVE_THRESHOLD = 5;

export function useRightButton(options: RightButtonOptions) {
  const [lasso, setLasso] = useState<Lasso | null>(null);
  const [panning, setPanning] = useState(false);
  const latest = useRef(options);
  latest.current = options;

  useEffect(() => {
    let gesture: { start: XY; hasMoved: boolean; onText: boolean; lasso: boolean } | null = null;

    const onDown = (event: MouseEvent) => {
      if (event.button !== 2) return;
      if (event.target instanceof Element && event.target.closest("[data-modal-overlay]")) return;
      const start = { x: event.clientX, y: event.clientY };
      const swapped = latest.current.swapped;
      gesture = { start, hasMoved: false, onText: isTextField(event.target), lasso: swapped };
      latest.current.closeMenu();
      sendToJuce("GET_SELECTED_TRACKS", {});
      if (swapped) setLasso({ start, end: start });
    };

    const onMove = (event: MouseEvent) => {
      if (!gesture) return;
      const at = { x: event.clientX, y: event.clientY };
      if (!gesture.hasMoved && Math.hypot(at.x - gesture.start.x, at.y - gesture.start.y) > MOVE_THRESHOLD) {
        gesture.hasMoved = true;
        if (!gesture.lasso) setPanning(true);
      }
      if (gesture.lasso && gesture.hasMoved) setLasso({ start: gesture.start, end: at });
    };

    const onUp = (event: MouseEvent) => {
      if (event.button !== 2 || !gesture) return;
      const ended = gesture;
      gesture = null;
      setLasso(null);
      setPanning(false);
      const at = { x: event.clientX, y: event.clientY };
      if (ended.lasso && ended.hasMoved) latest.current.lassoSelect(lassoRect({ start: ended.start, end: at }));
      else if (!ended.hasMoved && !event.shiftKey && !ended.onText) latest.current.openMenu(at);
    };

    const onContextMenu = (event: MouseEvent) => {
      if (!event.shiftKey) event.preventDefault();
    };

    window.addEventListener("mousedown", onDown, true);
    window.addEventListener("mousemove", onMove, true);
    window.addEventListener("mouseup", onUp, true);
    window.addEventListener("contextmenu", onContextMenu, true);
    return () => {
      window.removeEventListener("mousedown", onDown, true);
      window.removeEventListener("mousemove", onMove, true);
      window.removeEventListener("mouseup", onUp, true);
      window.removeEventListener("contextmenu", onContextMenu, true);
    };
  }, []);

  return { lasso, panning };
}
