// What the graph library needs to place a node without drawing it. The
// library draws a node it knows no handles of, wherever the node lies, only
// to measure it; with a size and handles given up front it leaves a node out
// of view undrawn. So a node the canvas has measured before keeps that
// measurement through new documents while nothing that sizes it changed, and
// a node never measured gets an estimate of its size and handles from its
// kind (`initialWidth`, `initialHeight`, `handles`), which the library reads
// until it draws the node and measures it. The page's own size readers read
// only measurements: a selected node goes to the library without its
// estimate, so that the library measures it at once, in view or not.
import { Position, type Node, type NodeHandle } from "@xyflow/react";
import { absolutePosition, boundingBox, indexNodes, type Rect } from "./geometry";
import { ENV_STAGE_HANDLES, envStageRowMiddle } from "../../lfo/editor/envStageHandles";

/** A knob, macro or link node: its 170 px box in the default 3 px frame. */
const BOX = 176;
const LFO = { width: 577, height: 174 };
const HANDLE = 12;

type Size = { width: number; height: number };

function styleLength(value: unknown): number | undefined {
  const n = typeof value === "number" ? value : typeof value === "string" ? Number.parseFloat(value) : NaN;
  return Number.isFinite(n) && n > 0 ? n : undefined;
}

/** The node's size before it is measured: a size its style fixes, else its kind's. */
export function estimatedSize(node: Node): Size {
  const style = (node.style ?? {}) as Record<string, unknown>;
  const data = (node.data ?? {}) as Record<string, unknown>;
  const kind =
    node.type === "lfoDrawer"
      ? { width: styleLength(data.customWidth) ?? LFO.width, height: styleLength(data.customHeight) ?? LFO.height }
      : { width: BOX, height: BOX };
  return { width: styleLength(style.width) ?? kind.width, height: styleLength(style.height) ?? kind.height };
}

function handle(id: string, type: "source" | "target", position: Position, x: number, y: number): NodeHandle {
  return { id, type, position, x, y, width: HANDLE, height: HANDLE };
}

/** Where the node's handles lie before it is measured, by its kind. */
export function estimatedHandles(node: Node, { width, height }: Size): NodeHandle[] {
  const middle = (height - HANDLE) / 2;
  const input = handle("input", "target", Position.Left, -HANDLE / 2 - 3, middle);
  const output = handle("output", "source", Position.Right, width - HANDLE / 2, middle);
  switch (node.type) {
    case "knob":
      return [input];
    case "macro":
    case "control":
      return [input, output];
    case "lfoDrawer":
      return [
        handle("input", "target", Position.Bottom, 250, height - HANDLE / 2),
        handle("morph", "target", Position.Left, -HANDLE / 2, middle),
        ...ENV_STAGE_HANDLES.map((id, i) => handle(id, "target", Position.Left, -HANDLE / 2, envStageRowMiddle(i) - HANDLE / 2)),
        output,
      ];
    default:
      return [];
  }
}

/** Whether the node carries an estimate rather than a measurement. */
export function hasEstimate(node: Node): boolean {
  return node.handles !== undefined;
}

export function withEstimate<N extends Node>(node: N): N {
  const size = estimatedSize(node);
  return { ...node, initialWidth: size.width, initialHeight: size.height, handles: estimatedHandles(node, size) };
}

export function withoutEstimate<N extends Node>(node: N): N {
  if (!hasEstimate(node)) return node;
  const { handles: _h, initialWidth: _w, initialHeight: _ht, ...rest } = node;
  return rest as N;
}

/** What a document may change in a node that changes its size or its handles. */
function sizeKey(node: Node): unknown[] {
  const data = (node.data ?? {}) as Record<string, unknown>;
  return [
    node.type,
    node.className,
    node.parentId,
    JSON.stringify(node.style ?? null),
    data.collapsedInComment,
    data.collapsed,
    data.width,
    data.height,
    data.customWidth,
    data.customHeight,
    data.isCollapsed,
    data.nodeMode,
  ];
}

function sameSize(a: Node, b: Node): boolean {
  const left = sizeKey(a);
  const right = sizeKey(b);
  return left.every((value, i) => value === right[i]);
}

/**
 * A new document's nodes with what the canvas knows of their geometry: a
 * node's measurement from the shown list while nothing that sizes it
 * changed, else an estimate. Nodes the shown list holds as they are stay
 * the same objects.
 */
export function withKnownGeometry<N extends Node>(shown: readonly N[], incoming: readonly N[]): N[] {
  const byId = new Map<string, N>();
  for (const node of shown) byId.set(node.id, node);
  let changed = false;
  const result = incoming.map((node) => {
    const before = byId.get(node.id);
    if (before === node) return node;
    changed = true;
    if (before?.measured && sameSize(before, node)) return { ...withoutEstimate(node), measured: before.measured };
    return withEstimate(node);
  });
  return changed || result.length !== incoming.length ? result : (incoming as N[]);
}

/** The node as the library gets it: a selected node without an estimate, so that it is measured. */
export function geometryView<N extends Node>(node: N): N {
  return node.selected && hasEstimate(node) ? withoutEstimate(node) : node;
}

/** The nodes that a measurement reached, without their estimates. */
export function dropMeasuredEstimates<N extends Node>(nodes: N[], measuredIds: ReadonlySet<string>): N[] {
  if (measuredIds.size === 0) return nodes;
  let changed = false;
  const result = nodes.map((node) => {
    if (!measuredIds.has(node.id) || !node.measured || !hasEstimate(node)) return node;
    changed = true;
    return withoutEstimate(node);
  });
  return changed ? result : nodes;
}

/**
 * The canvas area the nodes cover, each at its place on the canvas with its
 * measured size, else its estimate (a node out of view is never measured);
 * null for no nodes. Their comment boxes are looked up in `all`.
 */
export function nodesArea(nodes: readonly Node[], all: readonly Node[] = nodes): Rect | null {
  const byId = indexNodes(all);
  return boundingBox(
    nodes.map((node) => {
      const estimate = estimatedSize(node);
      const at = absolutePosition(node, byId);
      return {
        ...at,
        width: node.measured?.width ?? node.width ?? node.initialWidth ?? estimate.width,
        height: node.measured?.height ?? node.height ?? node.initialHeight ?? estimate.height,
      };
    }),
  );
}
