// The canvas's node types: page node type to the component that draws it.
// The knob, macro, link and LFO entries are stand-ins until their components
// land; replace an entry here, and the canvas draws that type with it.
import type { NodeTypes } from "@xyflow/react";
import { CommentNode } from "../shell/canvas/CommentNode";
import { ControlPlaceholder, KnobPlaceholder, LfoDrawerPlaceholder, MacroPlaceholder } from "./PlaceholderNodes";

export const nodeTypes: NodeTypes = {
  lfoDrawer: LfoDrawerPlaceholder,
  knob: KnobPlaceholder,
  macro: MacroPlaceholder,
  control: ControlPlaceholder,
  comment: CommentNode,
};
