// The preview image of a patch about to be saved: the selected nodes as the
// canvas draws them, framed and rendered to a PNG for the patch browser.
//
// The save dialog opens first and is painted before any of the work; then the
// nodes of the picture that are not in view are drawn a few a frame, and the
// picture is rendered a part at a time onto one canvas, a part's copy and its
// layout each a task of its own: the page keeps drawing and answering while a
// large selection is captured, and the dialog shows a sign until the picture
// is ready. Each
// part copies only what it needs: its nodes or its edges (not the rest of the
// canvas), and of each element's computed style the properties that draw it
// (a third of the browser's list; copying every property of every element
// took most of the time). The page has no web fonts to embed, and the image
// is 600 px wide whatever the screen's pixel ratio.
import { getViewportForBounds, type Edge } from "@xyflow/react";
import { toPng, toSvg } from "html-to-image";
import { useAppStore } from "../../core/store/useAppStore";
import { previewFrame } from "./selection";
import { isComment, type CanvasNode } from "./geometry";

/** How a capture paces its work. */
export const previewPacing = {
  /**
   * All at once, the dialog opening in the same task: how the canvas took the
   * picture before it paced the work, kept so that the benchmark can compare.
   */
  oneGo: false,
  /** Nodes of the picture drawn a frame. */
  drawnPerFrame: 4,
  /**
   * Elements rendered in one part of the picture, each of which copies its
   * style: a part holds consecutive nodes up to this many elements, and at
   * least one node (the style an LFO node copies is about 300 kB, a knob's
   * about 70 kB).
   */
  elementsPerPart: 60,
  /** Edges rendered in one part (each is a small SVG, copied whole). */
  edgesPerPart: 60,
};

const BACKGROUND = "#141414";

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

/** Resolves in a task after the next frame has been rendered. */
function afterFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => void nextTask().then(resolve)));
}

function chunks<T>(items: readonly T[], size: number): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < items.length; i += Math.max(1, size)) out.push(items.slice(i, i + Math.max(1, size)));
  return out;
}

/** A capture that a later one may replace: the replaced one stops at its next step. */
interface CaptureRun {
  replaced: boolean;
}

/**
 * The nodes of the picture in parts in the order they stack: comment boxes,
 * the edges between the picture's nodes, the other nodes (the edges last when
 * they are drawn over the nodes).
 */
function pictureParts(nodes: readonly CanvasNode[], edgeIds: readonly string[], edgesOnTop: boolean, elementsOf: (id: string) => number) {
  // Consecutive nodes up to the part's elements.
  const parts = (list: readonly CanvasNode[]) => {
    const out: { nodes: string[]; edges: string[] }[] = [];
    let elements = Infinity;
    for (const node of list) {
      const own = elementsOf(node.id);
      if (elements + own > previewPacing.elementsPerPart) {
        out.push({ nodes: [], edges: [] });
        elements = 0;
      }
      out.at(-1)!.nodes.push(node.id);
      elements += own;
    }
    return out;
  };
  const boxes = parts(nodes.filter(isComment));
  const others = parts(nodes.filter((n) => !isComment(n)));
  const lines = chunks(edgeIds, previewPacing.edgesPerPart).map((e) => ({ nodes: [] as string[], edges: e }));
  return edgesOnTop ? [...boxes, ...others, ...lines] : [...boxes, ...lines, ...others];
}

/** A task of its own, at once: the page takes what waits meanwhile. */
function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

function dataUrlOf(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(blob);
  });
}

/**
 * The PNG of the nodes `nodes` (the selection and the members of selected
 * comments), framed by the selected nodes `selected`, and of the edges
 * between them; null when there is nothing to frame or the run was replaced.
 * Throws when rendering fails.
 */
async function renderPicture(
  selected: readonly CanvasNode[],
  nodes: readonly CanvasNode[],
  edges: readonly Edge[],
  root: ParentNode,
  run: CaptureRun,
): Promise<string | null> {
  const frame = previewFrame(selected);
  const element = root.querySelector<HTMLElement>(".react-flow__viewport");
  if (!frame || !element) return null;
  const viewport = getViewportForBounds(frame.box, frame.width, frame.height, 0.1, 2, 0);
  const shown = new Set(nodes.map((n) => n.id));
  const shownEdges = edges.filter((e) => shown.has(e.source) && shown.has(e.target)).map((e) => e.id);
  const options = (nodeIds: ReadonlySet<string>, edgeIds: ReadonlySet<string>) => ({
    width: frame.width,
    height: frame.height,
    pixelRatio: 1,
    style: { transform: `translate(${viewport.x}px, ${viewport.y}px) scale(${viewport.zoom})` },
    filter: (child: Node) => inPicture(child, nodeIds, edgeIds),
    includeStyleProperties: PREVIEW_STYLE_PROPERTIES,
    skipFonts: true,
  });
  if (previewPacing.oneGo) return toPng(element, { ...options(shown, new Set(shownEdges)), backgroundColor: BACKGROUND });

  const canvas = Object.assign(document.createElement("canvas"), { width: frame.width, height: frame.height });
  const picture = canvas.getContext("2d");
  if (!picture) return null;
  picture.fillStyle = BACKGROUND;
  picture.fillRect(0, 0, frame.width, frame.height);
  const elementsOf = (id: string) =>
    1 + (root.querySelector(`.react-flow__node[data-id="${CSS.escape(id)}"]`)?.getElementsByTagName("*").length ?? 0);
  for (const part of pictureParts(nodes, shownEdges, useAppStore.getState().edgesOnTop, elementsOf)) {
    // Copying a part's elements and laying out its image are a task each:
    // the browser draws its frames and takes input between them.
    await nextTask();
    if (run.replaced) return null;
    const svg = await toSvg(element, options(new Set(part.nodes), new Set(part.edges)));
    await nextTask();
    if (run.replaced) return null;
    const image = new Image();
    image.src = svg;
    await image.decode();
    picture.drawImage(image, 0, 0);
  }
  // Encoded off the main thread.
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  return blob && !run.replaced ? dataUrlOf(blob) : null;
}

/** What a capture needs of the canvas. */
export interface PreviewCaptureSteps {
  /** The nodes in the picture: the selection and the members of selected comments. */
  ids: readonly string[];
  /** Opens the save dialog. */
  openDialog(): void;
  /** Draws these nodes wherever they lie, with those drawn before; resolves once they are drawn. */
  draw(ids: readonly string[]): Promise<void>;
  /** The picture's nodes as drawn now, and which of them are selected (those frame it). */
  nodes(): { all: readonly CanvasNode[]; selected: readonly CanvasNode[] };
  edges(): readonly Edge[];
  root: ParentNode;
  /** The capture is over: the nodes drawn for it may go. */
  done(): void;
}

let current: CaptureRun | null = null;

/**
 * Opens the save dialog and makes the patch picture into the store's
 * `patchPreviewImage`, `patchPreviewPending` set meanwhile. A failed capture
 * leaves no picture; a capture started meanwhile replaces this one.
 */
export async function capturePatchPreview(steps: PreviewCaptureSteps): Promise<void> {
  if (current) current.replaced = true;
  const run: CaptureRun = { replaced: false };
  current = run;
  useAppStore.setState({ patchPreviewImage: null, patchPreviewPending: true });
  steps.openDialog();
  let image: string | null = null;
  try {
    const { oneGo, drawnPerFrame } = previewPacing;
    // The dialog is painted before the capture starts.
    if (!oneGo) await afterFrame();
    for (const part of chunks(steps.ids, oneGo ? steps.ids.length : drawnPerFrame)) {
      if (run.replaced) return;
      await steps.draw(part);
    }
    // Framed by the nodes as they are once drawn: a node never drawn before has its measurement only now.
    const { all, selected } = steps.nodes();
    if (!run.replaced) image = await renderPicture(selected, all, steps.edges(), steps.root, run);
  } catch {
    // No preview then; the patch saves without one.
  } finally {
    if (current === run) {
      current = null;
      steps.done();
      useAppStore.setState({ patchPreviewImage: image, patchPreviewPending: false });
    }
  }
}
