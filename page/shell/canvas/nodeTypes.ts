// The canvas's node types: page node type to the component that draws it.
// Replace an entry here, and the canvas draws that type with it.
import type { NodeTypes } from "@xyflow/react";
import { CommentNode } from "./CommentNode";
import { LfoDrawer } from "../../lfo/editor/LfoDrawer";
import { KnobNode } from "../../nodes/KnobNode";
import { MacroNodeComponent } from "../../nodes/MacroNode";
import { ControlNodeComponent } from "../../nodes/ControlNode";
import "../../nodes/nodes.css";

export const nodeTypes: NodeTypes = {
  lfoDrawer: LfoDrawer,
  knob: KnobNode,
  macro: MacroNodeComponent,
  control: ControlNodeComponent,
  comment: CommentNode,
};
