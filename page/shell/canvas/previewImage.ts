// The preview image of a patch about to be saved: the selected nodes as the
// canvas draws them, framed and rendered to a PNG for the patch browser.
import { getViewportForBounds } from "@xyflow/react";
import { toPng } from "html-to-image";
import { useAppStore } from "../store/useAppStore";
import { previewFrame } from "./selection";
import type { CanvasNode } from "./geometry";

/** Renders the selection into the store's `patchPreviewImage`; a failed capture leaves it as it was. */
export async function capturePreviewImage(nodes: readonly CanvasNode[], root: ParentNode = document): Promise<void> {
  const frame = previewFrame(nodes);
  const element = root.querySelector<HTMLElement>(".react-flow__viewport");
  if (!frame || !element) return;
  const viewport = getViewportForBounds(frame.box, frame.width, frame.height, 0.1, 2, 0);
  try {
    const image = await toPng(element, {
      backgroundColor: "#141414",
      width: frame.width,
      height: frame.height,
      style: { transform: `translate(${viewport.x}px, ${viewport.y}px) scale(${viewport.zoom})` },
    });
    useAppStore.setState({ patchPreviewImage: image });
  } catch {
    // No preview then; the patch saves without one.
  }
}
