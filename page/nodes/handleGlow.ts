// Which handles light up while a connection is dragged: a node that may take
// the connection being drawn shows its matching handle pulsing.
import type { PageNodeType } from "../core/store/records";

type NodeType = PageNodeType | string | null | undefined;

const TARGETS_FROM: Record<string, readonly string[]> = {
  macro: ["control", "knob", "macro", "lfoDrawer"],
  lfoDrawer: ["control", "knob", "macro", "lfoDrawer"],
  control: ["knob", "lfoDrawer", "macro"],
};

const SOURCES_FOR: Record<string, readonly string[]> = {
  knob: ["control", "macro", "lfoDrawer"],
  control: ["macro", "lfoDrawer"],
  macro: ["macro", "lfoDrawer", "control"],
  lfoDrawer: ["macro", "lfoDrawer", "control"],
};

/** During a drag from a source handle of `sourceType`: may a node of `nodeType` take it. */
export function isValidTarget(sourceType: NodeType, nodeType: NodeType): boolean {
  if (!sourceType || !nodeType || !Object.hasOwn(TARGETS_FROM, sourceType)) return false;
  return TARGETS_FROM[sourceType].includes(nodeType);
}

/** During a drag from a target handle of `targetType`: may a node of `nodeType` feed it. */
export function isValidSource(targetType: NodeType, nodeType: NodeType): boolean {
  if (!targetType || !nodeType || !Object.hasOwn(SOURCES_FOR, targetType)) return false;
  return SOURCES_FOR[targetType].includes(nodeType);
}
