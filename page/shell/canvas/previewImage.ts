// The preview image of a patch about to be saved: the selected nodes as the
// canvas draws them, framed and rendered to a PNG for the patch browser.
//
// The save dialog opens first and is painted before any of the work; then the
// nodes of the picture that are not in view are drawn a few a frame, and the
// picture is rendered a part at a time onto one canvas, a part's copy and its
// layout each a task of its own: the page keeps drawing and answering while a
// large selection is captured, and the dialog shows a sign until the picture
// is ready. Each part copies only what it needs: its nodes or its edges (not
// the rest of the canvas). Their look comes with them as the page's own style
// rules, embedded once in each part, rather than as each element's computed
// style copied onto it (an LFO node's came to about 300 kB, and copying and
// laying it out took most of the time): the rules are those the page applies,
// the custom properties and inherited values the picture's root gets from its
// ancestors are set on it, and a rule that asks for an ancestor of the root
// (".react-flow .react-flow__edges svg") asks no more. The page has no web
// fonts to embed, and the image is 600 px wide whatever the screen's pixel
// ratio.
import { getViewportForBounds, type Edge } from "@xyflow/react";
import { toPng, toSvg } from "html-to-image";
import { setPatchPreviewCapture, useAppStore } from "../../core/store/useAppStore";
import { previewFrame } from "./selection";
import { isComment, type CanvasNode } from "./geometry";

/** How a capture paces its work, and how a picture takes its elements' look. */
export const previewPacing = {
  /**
   * "rules": the page's style rules embedded in the picture; "computed": each
   * element's computed style copied onto it, as the canvas took the picture
   * before, kept so that the benchmark can compare. html-to-image keeps the
   * first list of copied properties it is given for the page's lifetime, so a
   * page takes its pictures one way only.
   */
  styles: "rules" as "rules" | "computed",
  /**
   * All at once, the dialog opening in the same task: how the canvas took the
   * picture before it paced the work, kept so that the benchmark can compare.
   */
  oneGo: false,
  /** Nodes of the picture drawn a frame. */
  drawnPerFrame: 4,
  /**
   * Elements rendered in one part of the picture when each copies its
   * computed style: a part holds consecutive nodes up to this many elements,
   * and at least one node (the style an LFO node copies is about 300 kB, a
   * knob's about 70 kB).
   */
  elementsPerPart: 60,
  /** Edges rendered in one part (each is a small SVG, copied whole). */
  edgesPerPart: 60,
  /** Elements in one part when the page's rules give their look: copying one is cheap then. */
  elementsPerPartWithRules: 600,
};

const BACKGROUND = "#141414";

/** The computed style properties copied onto each element of the picture, when they are. */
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

/**
 * A capture that a later one may replace: the replaced one stops at its next
 * step. A claimed one (a save waits for its picture) is never replaced.
 */
interface CaptureRun {
  replaced: boolean;
  claimed: boolean;
}

/**
 * The nodes of the picture in parts in the order they stack: comment boxes,
 * the edges between the picture's nodes, the other nodes (the edges last when
 * they are drawn over the nodes).
 */
function pictureParts(
  nodes: readonly CanvasNode[],
  edgeIds: readonly string[],
  edgesOnTop: boolean,
  elementsOf: (id: string) => number,
  elementsPerPart: number,
) {
  // Consecutive nodes up to the part's elements.
  const parts = (list: readonly CanvasNode[]) => {
    const out: { nodes: string[]; edges: string[] }[] = [];
    let elements = Infinity;
    for (const node of list) {
      const own = elementsOf(node.id);
      if (elements + own > elementsPerPart) {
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

/** Inherited properties whose value the picture's root takes from the root's ancestors in the page. */
const INHERITED_PROPERTIES = `
  color font-family font-size font-weight font-style font-variant-numeric line-height letter-spacing word-spacing
  text-align text-transform text-indent white-space-collapse text-wrap-mode overflow-wrap word-break visibility
  -webkit-font-smoothing text-rendering cursor fill stroke
`
  .trim()
  .split(/\s+/);

/**
 * A selector without the leading compounds that an ancestor of the root
 * matches: every element inside the root meets them in the page, and in the
 * picture, where those ancestors are missing, it meets what is left.
 */
function withinRoot(selector: string, ancestors: readonly Element[]): string {
  let rest = selector.trim();
  for (;;) {
    const lead = /^([^\s>+~]+)\s+(?![>+~])(?=\S)/.exec(rest);
    if (!lead) return rest;
    const compound = lead[1];
    let matched = false;
    try {
      matched = ancestors.some((a) => a.matches(compound));
    } catch {
      // A compound with a pseudo-element or that the browser does not know stays.
    }
    if (!matched) return rest;
    rest = rest.slice(lead[0].length);
  }
}

/**
 * The page's style rules as one style sheet for the picture of `root`'s
 * content, ending with a rule that gives the root the custom properties and
 * inherited values it has in the page.
 */
function pictureStyleSheet(root: HTMLElement): string {
  const ancestors: Element[] = [];
  for (let a = root.parentElement; a; a = a.parentElement) ancestors.push(a);
  const rules: string[] = [];
  const variables = new Set<string>();
  const take = (list: CSSRuleList) => {
    for (const rule of list) {
      if (rule instanceof CSSStyleRule) {
        for (let i = 0; i < rule.style.length; i++) if (rule.style[i].startsWith("--")) variables.add(rule.style[i]);
        // A list with parentheses may hold commas of its own: left as it is.
        const selector = rule.selectorText.includes("(")
          ? rule.selectorText
          : rule.selectorText
              .split(",")
              .map((s) => withinRoot(s, ancestors))
              .join(", ");
        rules.push(selector === rule.selectorText ? rule.cssText : `${selector} ${rule.cssText.slice(rule.cssText.indexOf("{"))}`);
      } else {
        rules.push(rule.cssText);
      }
    }
  };
  for (const sheet of document.styleSheets) {
    try {
      take(sheet.cssRules);
    } catch {
      // A sheet of another origin cannot be read; the page has none.
    }
  }
  for (const a of ancestors) for (let i = 0; i < (a as HTMLElement).style?.length; i++) variables.add((a as HTMLElement).style[i]);
  const computed = getComputedStyle(root);
  for (let i = 0; i < computed.length; i++) if (computed[i].startsWith("--")) variables.add(computed[i]);
  const declarations = [...variables, ...INHERITED_PROPERTIES]
    .map((name) => [name, computed.getPropertyValue(name)])
    .filter(([name, value]) => value !== "" && (name.startsWith("--") || INHERITED_PROPERTIES.includes(name)))
    .map(([name, value]) => `${name}: ${value};`);
  const rootSelector = [...root.classList].map((c) => `.${CSS.escape(c)}`).join("") || root.tagName.toLowerCase();
  return `${rules.join("\n")}\n${rootSelector}${rootSelector} { ${declarations.join(" ")} }`;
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
  const withRules = previewPacing.styles === "rules";
  // Embedded the way html-to-image embeds font rules: a style element inside the picture's root.
  const styleSheet = withRules ? pictureStyleSheet(element) : null;
  const options = (nodeIds: ReadonlySet<string>, edgeIds: ReadonlySet<string>) => ({
    width: frame.width,
    height: frame.height,
    pixelRatio: 1,
    style: { transform: `translate(${viewport.x}px, ${viewport.y}px) scale(${viewport.zoom})` },
    filter: (child: Node) => inPicture(child, nodeIds, edgeIds),
    ...(styleSheet !== null
      ? { includeStyleProperties: [], fontEmbedCSS: styleSheet }
      : { includeStyleProperties: PREVIEW_STYLE_PROPERTIES, skipFonts: true }),
  });
  if (previewPacing.oneGo) return toPng(element, { ...options(shown, new Set(shownEdges)), backgroundColor: BACKGROUND });

  const canvas = Object.assign(document.createElement("canvas"), { width: frame.width, height: frame.height });
  const picture = canvas.getContext("2d");
  if (!picture) return null;
  picture.fillStyle = BACKGROUND;
  picture.fillRect(0, 0, frame.width, frame.height);
  const elementsOf = (id: string) =>
    1 + (root.querySelector(`.react-flow__node[data-id="${CSS.escape(id)}"]`)?.getElementsByTagName("*").length ?? 0);
  const perPart = withRules ? previewPacing.elementsPerPartWithRules : previewPacing.elementsPerPart;
  for (const part of pictureParts(nodes, shownEdges, useAppStore.getState().edgesOnTop, elementsOf, perPart)) {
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
  /**
   * Draws these nodes wherever they lie, with those drawn before for this
   * capture and those of any other capture still running; resolves once they
   * are drawn.
   */
  draw(ids: readonly string[]): Promise<void>;
  /** The picture's nodes as drawn now, and which of them are selected (those frame it). */
  nodes(): { all: readonly CanvasNode[]; selected: readonly CanvasNode[] };
  edges(): readonly Edge[];
  root: ParentNode;
  /** The capture is over: the nodes drawn for it alone may go. */
  done(): void;
}

let current: CaptureRun | null = null;

/**
 * Opens the save dialog and makes the patch picture, `patchPreviewPending`
 * set while it is the latest capture. A save pressed meanwhile claims it
 * (`claimPatchPreview`): the picture then goes to that save alone and runs to
 * its end whatever P does next; an unclaimed capture ends in the store's
 * `patchPreviewImage`, or stops when a new capture replaces it. A failed
 * capture leaves no picture.
 */
export async function capturePatchPreview(steps: PreviewCaptureSteps): Promise<void> {
  if (current && !current.claimed) current.replaced = true;
  const run: CaptureRun = { replaced: false, claimed: false };
  current = run;
  let deliver: (image: string | null) => void = () => {};
  const picture = new Promise<string | null>((resolve) => (deliver = resolve));
  setPatchPreviewCapture({
    claim: () => {
      run.claimed = true;
      return picture;
    },
  });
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
    steps.done();
    deliver(run.replaced ? null : image);
    if (current === run) {
      current = null;
      setPatchPreviewCapture(null);
      // A claimed picture went to its save, not into the store.
      useAppStore.setState({ patchPreviewImage: run.claimed ? null : image, patchPreviewPending: false });
    }
  }
}
