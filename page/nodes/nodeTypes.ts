// The canvas's node types: page node type to the component that draws it.
// Replace an entry here, and the canvas draws that type with it.
import type { NodeTypes } from "@xyflow/react";
import { CommentNode } from "../shell/canvas/CommentNode";
import { LfoDrawer } from "../lfo/editor/LfoDrawer";
import { KnobNode } from "./KnobNode";
import { MacroNodeComponent } from "./MacroNode";
import { ControlNodeComponent } from "./ControlNode";
import "./nodes.css";

export const nodeTypes: NodeTypes = {
  lfoDrawer: LfoDrawer,
  knob: KnobNode,
  macro: MacroNodeComponent,
  control: ControlNodeComponent,
  comment: CommentNode,
};
