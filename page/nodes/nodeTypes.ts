// The canvas's node types: page node type to the component that draws it.
// The LFO entry is a stand-in until its editor lands; replace an entry here,
// and the canvas draws that type with it.
import type { NodeTypes } from "@xyflow/react";
import { CommentNode } from "../shell/canvas/CommentNode";
import { LfoDrawerPlaceholder } from "./PlaceholderNodes";
import { KnobNode } from "./KnobNode";
import { MacroNodeComponent } from "./MacroNode";
import { ControlNodeComponent } from "./ControlNode";
import "./nodes.css";

export const nodeTypes: NodeTypes = {
  lfoDrawer: LfoDrawerPlaceholder,
  knob: KnobNode,
  macro: MacroNodeComponent,
  control: ControlNodeComponent,
  comment: CommentNode,
};
