// What the canvas offers the components it renders: comment boxes report
// their resize gestures, and the comment just made has its title shown.
import { createContext, useContext } from "react";
import { useAppStore } from "../../core/store/useAppStore";
import { gridStep } from "./geometry";

export interface CanvasActions {
  commentResizeStarted(commentId: string): void;
  commentResizeEnded(commentId: string): void;
  /** The view moves just enough to show this element (a new comment's title field) inside the canvas. */
  showInCanvas(element: Element): void;
}

const noCanvas: CanvasActions = {
  commentResizeStarted() {},
  commentResizeEnded() {},
  showInCanvas() {},
};

export const CanvasContext = createContext<CanvasActions>(noCanvas);

export function useCanvasActions(): CanvasActions {
  return useContext(CanvasContext);
}

/** The canvas grid step, following the setting "smallGrid". */
export function useGridStep(): number {
  return gridStep(useAppStore((s) => s.globalSettings.smallGrid));
}
