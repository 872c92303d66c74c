// The input handle on a node's left and, for nodes that feed others, the
// output handle on its right, each in its colour, set off from the box by
// `offset` px (negative: outside), with its glow class during a drag.
import { Handle, Position } from "@xyflow/react";

export type HandleLook = { color: string; glow: string };

export function NodeHandles(props: { kind: string; offset: number; input: HandleLook; output?: HandleLook }) {
  const { kind, offset, input, output } = props;
  return (
    <>
      <Handle
        id="input"
        type="target"
        position={Position.Left}
        className={`node-handle ${kind}-handle ${input.glow}`}
        style={{ left: offset, background: input.color }}
      />
      {output && (
        <Handle
          id="output"
          type="source"
          position={Position.Right}
          className={`node-handle ${kind}-handle ${output.glow}`}
          style={{ right: offset, left: "auto", background: output.color }}
        />
      )}
    </>
  );
}
