// The preview image of a patch about to be saved: the selected nodes as the
// canvas draws them, framed and rendered to a PNG for the patch browser.
//
// The capture runs before the patch browser opens and holds the page until it
// is done, so it copies only what the picture needs: the nodes of the patch
// and the edges between them (not the rest of the canvas), and of each
// element's computed style the properties that draw it (a third of the
// browser's list; copying every property of every element took most of the
// time). The page has no web fonts to embed, and the image is 600 px wide
// whatever the screen's pixel ratio.
import { getViewportForBounds, type Edge } from "@xyflow/react";
import { toPng } from "html-to-image";
import { useAppStore } from "../../core/store/useAppStore";
import { previewFrame } from "./selection";
import type { CanvasNode } from "./geometry";

/** The computed style properties copied onto each element of the picture. */
export const PREVIEW_STYLE_PROPERTIES = `
  display position top right bottom left z-index box-sizing width height min-width min-height max-width max-height
  margin-top margin-right margin-bottom margin-left padding-top padding-right padding-bottom padding-left
  flex-direction flex-wrap flex-grow flex-shrink flex-basis order align-items align-self align-content
  justify-content justify-items justify-self row-gap column-gap
  grid-template-columns grid-template-rows grid-column-start grid-column-end grid-row-start grid-row-end
  grid-auto-flow grid-auto-columns grid-auto-rows
  overflow-x overflow-y visibility opacity transform transform-origin rotate scale translate clip-path filter mix-blend-mode
  color background-color background-image background-size background-position-x background-position-y
  background-repeat background-clip background-origin
  border-top-width border-right-width border-bottom-width border-left-width
  border-top-style border-right-style border-bottom-style border-left-style
  border-top-color border-right-color border-bottom-color border-left-color
  border-top-left-radius border-top-right-radius border-bottom-right-radius border-bottom-left-radius
  outline-width outline-style outline-color outline-offset box-shadow text-shadow content
  font-family font-size font-weight font-style font-variant-numeric line-height letter-spacing word-spacing
  text-align text-transform text-decoration-line text-decoration-color text-overflow text-indent
  white-space-collapse text-wrap-mode overflow-wrap word-break vertical-align object-fit object-position appearance
  fill fill-opacity stroke stroke-width stroke-opacity stroke-dasharray stroke-dashoffset stroke-linecap stroke-linejoin
`
  .trim()
  .split(/\s+/);

/** Whether an element of the canvas's viewport belongs in the picture of the given nodes and edges. */
function inPicture(element: Node, nodeIds: ReadonlySet<string>, edgeIds: ReadonlySet<string>): boolean {
  if (!(element instanceof Element)) return true;
  if (element.classList.contains("react-flow__node")) return nodeIds.has(element.getAttribute("data-id") ?? "");
  // Each edge is an SVG of its own, which the capture copies whole.
  const edge = element.parentElement?.classList.contains("react-flow__edges") ? element.querySelector(":scope > .react-flow__edge") : null;
  return edge === null || edgeIds.has(edge.getAttribute("data-id") ?? "");
}

/**
 * Renders the selected nodes into the store's `patchPreviewImage`: the nodes
 * `nodeIds` names (the selection and the members of selected comments) and
 * the edges between them. A failed capture leaves the image as it was.
 */
export async function capturePreviewImage(
  selected: readonly CanvasNode[],
  nodeIds: readonly string[],
  edges: readonly Edge[],
  root: ParentNode = document,
): Promise<void> {
  const frame = previewFrame(selected);
  const element = root.querySelector<HTMLElement>(".react-flow__viewport");
  if (!frame || !element) return;
  const viewport = getViewportForBounds(frame.box, frame.width, frame.height, 0.1, 2, 0);
  const shown = new Set(nodeIds);
  const shownEdges = new Set(edges.filter((e) => shown.has(e.source) && shown.has(e.target)).map((e) => e.id));
  try {
    const image = await toPng(element, {
      backgroundColor: "#141414",
      width: frame.width,
      height: frame.height,
      pixelRatio: 1,
      style: { transform: `translate(${viewport.x}px, ${viewport.y}px) scale(${viewport.zoom})` },
      filter: (child) => inPicture(child, shown, shownEdges),
      includeStyleProperties: PREVIEW_STYLE_PROPERTIES,
      skipFonts: true,
    });
    useAppStore.setState({ patchPreviewImage: image });
  } catch {
    // No preview then; the patch saves without one.
  }
}
