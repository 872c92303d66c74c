// A plain stand-in for the LFO and envelope node until its own component
// replaces it in nodeTypes.ts: a box with the node's kind and label and the
// handles that edges attach to.
import type { CSSProperties } from "react";
import { Handle, Position, type NodeProps } from "@xyflow/react";
import { useAppStore } from "../shell/store/useAppStore";

const LFO_TARGET_HANDLES = ["input", "morph", "env-delay", "env-attack", "env-hold", "env-decay", "env-sustain", "env-release"];

function PlaceholderBox(props: {
  kind: string;
  label: string;
  targets: string[];
  output: boolean;
  style?: CSSProperties;
}) {
  return (
    <div className="placeholder-node" style={props.style}>
      {props.targets.map((handle, index) => (
        <Handle
          key={handle}
          id={handle}
          type="target"
          position={Position.Left}
          title={handle}
          style={{ top: `${((index + 1) * 100) / (props.targets.length + 1)}%` }}
        />
      ))}
      <div className="placeholder-kind">{props.kind}</div>
      <div className="placeholder-label">{props.label}</div>
      {props.output && <Handle id="output" type="source" position={Position.Right} />}
    </div>
  );
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

export function LfoDrawerPlaceholder({ id, data }: NodeProps) {
  const lfo = useAppStore((s) => (Object.hasOwn(s.lfos, id) ? s.lfos[id] : undefined));
  const kind = (lfo?.nodeMode ?? data.nodeMode) === "ENV" ? "Envelope" : "LFO";
  return (
    <PlaceholderBox
      kind={kind}
      label={lfo?.label || text(data.label)}
      targets={LFO_TARGET_HANDLES}
      output
      style={{ width: 540 }}
    />
  );
}
