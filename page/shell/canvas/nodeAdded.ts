// A node the native side has just added ("handleNodeAdded"): where it lands
// on the grid, the comment that takes it in, the canvas node, and the store
// record it brings. Pure.
import {
  commentRect,
  isCollapsedComment,
  isComment,
  rectContains,
  snapDown,
  type CanvasNode,
  type XY,
} from "./geometry";
import { lfoRecord } from "../../core/bridge/stateDocument";
import {
  emptyPresetBank,
  type AutomationMode,
  type ControlState,
  type KnobState,
  type LfoState,
  type MacroState,
  type NodeRecords,
} from "../../core/store/records";

/** The notice as the native side sends it. */
export interface AddedNode {
  id: string;
  type?: string;
  x: number;
  y: number;
  label?: string;
  value?: number;
  theme?: string;
  color?: string;
  paramId?: string;
  width?: number;
  height?: number;
  anchors?: unknown[];
}

export function parseAddedNode(text: unknown): AddedNode {
  if (typeof text !== "string") throw new TypeError("expected JSON text");
  const value = JSON.parse(text);
  if (typeof value !== "object" || value === null || Array.isArray(value)) throw new TypeError("the node is not an object");
  if (typeof value.id !== "string" || value.id === "") throw new TypeError("the node has no id");
  if (!Number.isFinite(value.x) || !Number.isFinite(value.y)) throw new TypeError("the node has no position");
  if (value.type !== undefined && typeof value.type !== "string") throw new TypeError("the node type is not text");
  return value as AddedNode;
}

export type AddedCanvasNode = CanvasNode & { className?: string; style?: Record<string, unknown> };

/**
 * Argument of the native function "componentAdded": where the node landed,
 * relative to the comment it fell into when it has `parentComment`. The
 * native side joins the node to that comment in the step that added it, so
 * that one undo takes the node away whole.
 */
export interface ComponentAdded {
  nodeId: string;
  type: string | undefined;
  x: number;
  y: number;
  parentComment?: string;
}

export interface NodeAddedPlan {
  node: AddedCanvasNode;
  componentAdded: ComponentAdded;
}

/**
 * Snaps the notice's position to the grid and puts the node into the first
 * open comment that wholly holds its footprint there, at the position
 * relative to that comment.
 */
export function planNodeAdded(added: AddedNode, nodes: readonly CanvasNode[], g: number): NodeAddedPlan {
  const at: XY = { x: snapDown(added.x, g), y: snapDown(added.y, g) };
  const data: Record<string, unknown> = { label: added.label, value: added.value, theme: added.theme, color: added.color };
  if (added.paramId !== undefined) data.paramId = added.paramId;
  if (added.width !== undefined) data.customWidth = added.width;
  if (added.height !== undefined) data.customHeight = added.height;
  if (added.anchors !== undefined) data.anchors = added.anchors;

  // A node being added is measured by its type: LFO and envelope nodes are wide.
  const footprint = { ...at, width: added.type === "lfoDrawer" ? 600 : g, height: g };
  const parent = nodes.find((n) => isComment(n) && !isCollapsedComment(n) && rectContains(commentRect(n), footprint));
  const position = parent ? { x: at.x - parent.position.x, y: at.y - parent.position.y } : at;

  const node: AddedCanvasNode = { id: added.id, type: added.type, position, data };
  if (typeof added.theme === "string" && added.theme !== "") {
    node.className = `theme-${added.theme}`;
    node.style = { "--node-theme": added.theme };
  }
  const componentAdded: ComponentAdded = { nodeId: added.id, type: added.type, ...position };
  if (parent) {
    node.parentId = parent.id;
    componentAdded.parentComment = parent.id;
  }
  return { node, componentAdded };
}

/** Appends the node, or replaces a node of the same id so that no id is on the canvas twice. */
export function withAddedNode<N extends CanvasNode>(nodes: readonly N[], node: N): N[] {
  const index = nodes.findIndex((n) => n.id === node.id);
  if (index < 0) return [...nodes, node];
  const next = [...nodes];
  next[index] = node;
  return next;
}

/** The store records the new node brings; null when it brings none. */
export function addedNodeRecords(
  added: AddedNode,
  records: NodeRecords,
  automationMode: string | undefined,
): Partial<NodeRecords> | null {
  const automation = automationMode as AutomationMode | undefined;
  const id = added.id;
  switch (added.type) {
    case "macro": {
      const existing = Object.hasOwn(records.macros, id) ? records.macros[id] : undefined;
      const base = { label: added.label ?? "", value: added.value ?? 0.5, theme: added.theme };
      const record: MacroState = existing
        ? { ...existing, ...base }
        : ({ ...base, isMapping: false, automationMode: automation } as MacroState);
      return { macros: { ...records.macros, [id]: record } };
    }
    case "control": {
      if (Object.hasOwn(records.controls, id)) return null;
      const record = {
        modDepth: 0.5,
        rangeMin: 0,
        rangeMax: 1,
        isBypassed: false,
        isReversed: false,
        isBipolar: false,
        skew: 0.5,
        theme: added.theme,
        isCollapsed: false,
      } satisfies ControlState;
      return { controls: { ...records.controls, [id]: record } };
    }
    case "lfoDrawer": {
      if (Object.hasOwn(records.lfos, id)) return null;
      const record: LfoState = {
        ...lfoRecord({ label: added.label, theme: added.theme }),
        freeRate: 0.25,
        ...(automation !== undefined && { automationMode: automation }),
        presets: emptyPresetBank(),
      };
      return { lfos: { ...records.lfos, [id]: record } };
    }
    case "knob": {
      if (Object.hasOwn(records.knobs, id)) return null;
      const record = {
        label: added.label ?? "",
        value: added.value ?? 0,
        theme: added.theme,
        showModArcs: true,
      } satisfies KnobState;
      return { knobs: { ...records.knobs, [id]: record } };
    }
    default:
      return null;
  }
}
