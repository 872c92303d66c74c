// What the canvas offers the components it renders: comment boxes report
// their resize gestures.
import { createContext, useContext } from "react";
import { useAppStore } from "../../core/store/useAppStore";
import { gridStep } from "./geometry";

export interface CanvasActions {
  commentResizeStarted(commentId: string): void;
  commentResizeEnded(commentId: string): void;
}

const noCanvas: CanvasActions = {
  commentResizeStarted() {},
  commentResizeEnded() {},
};

export const CanvasContext = createContext<CanvasActions>(noCanvas);

export function useCanvasActions(): CanvasActions {
  return useContext(CanvasContext);
}

/** The canvas grid step, following the setting "smallGrid". */
export function useGridStep(): number {
  return gridStep(useAppStore((s) => s.globalSettings.smallGrid));
}
