// The canvas node of a modulation link: skew curve, the bipolar, direction
// and bypass toggles, and the depth with its slider and typed entry.
import { memo, useState } from "react";
import type { NodeProps } from "@xyflow/react";
import { NodeHandles } from "./NodeHandles";
import { ArrowLeftRight, ArrowUpDown, Power } from "lucide-react";
import { useParamAttachment } from "../core/bridge/useParamAttachment";
import { useAppStore } from "../core/store/useAppStore";
import { CurveEditor } from "./CurveEditor";
import { depthText, typedDepth } from "./linkMath";
import { valueTextToCommit } from "./controls/editRules";
import { ControlToggle } from "./controls/ControlToggle";
import { HorizontalSlider } from "./controls/HorizontalSlider";
import { NodeHeaderControls } from "./controls/NodeHeaderControls";
import { InlineTextField } from "./controls/InlineTextField";
import { useEdgesOnTop, useFlowing, useSourceGlow, useTargetGlow } from "./nodeState";

function SkewCurve({ id }: { id: string }) {
  const skew = useParamAttachment<number>({
    paramId: id,
    paramKey: "skew",
    slice: "controls",
    juceEvent: "CONTROL_SKEW_CHANGED",
    jucePayload: (value) => ({ id, skew: value }),
    touchPayload: { nodeType: "control", parentId: id },
    skipFacingValue: true,
  });
  return <CurveEditor value={skew.value} onChange={skew.setValue} onGestureStart={skew.beginTouch} onGestureEnd={skew.endTouch} size={70} />;
}

function Depth({ id }: { id: string }) {
  const depth = useParamAttachment<number>({
    paramId: id,
    paramKey: "modDepth",
    slice: "controls",
    juceEvent: "CONTROL_MOD_DEPTH_CHANGED",
    jucePayload: (value) => ({ id, modDepth: value }),
    touchPayload: { nodeType: "control", parentId: id },
    skipFacingValue: true,
  });
  const bipolar = useAppStore((s) => (Object.hasOwn(s.controls, id) ? s.controls[id].isBipolar === true : false));
  // The text the typed-depth field opened with while it is open, else null.
  const [opened, setOpened] = useState<string | null>(null);

  const commit = (text: string) => {
    if (opened === null || valueTextToCommit(text, opened) === null) return;
    const value = typedDepth(text);
    if (value === null) return;
    depth.beginTouch();
    depth.setValue(value);
    depth.endTouch();
  };

  return (
    <div className="control-depth">
      <div className="control-depth-label">
        <span>Depth</span>
        {opened === null ? (
          <span
            className="control-depth-value nodrag"
            onDoubleClick={(e) => {
              e.stopPropagation();
              setOpened(String(Math.round(depth.value * 100)));
            }}
          >
            {depthText(depth.value)}
          </span>
        ) : (
          <InlineTextField
            initial={opened}
            className="control-depth-input"
            onCommit={commit}
            onClose={() => setOpened(null)}
          />
        )}
      </div>
      <HorizontalSlider
        paramId={id}
        paramKey="modDepth"
        slice="controls"
        juceEvent="CONTROL_MOD_DEPTH_CHANGED"
        jucePayload={(value) => ({ id, modDepth: value })}
        touchPayload={{ nodeType: "control", parentId: id }}
        variant="control"
        min={-1}
        max={1}
        skipFacingValue
        showFill
        bipolar={bipolar}
        dimBelowNorm={0.5}
        defaultValue={0.5}
      />
    </div>
  );
}

function ControlNodeView({ id, data }: NodeProps) {
  const exists = useAppStore((s) => Object.hasOwn(s.controls, id));
  const theme = useAppStore((s) => (Object.hasOwn(s.controls, id) ? s.controls[id].theme : undefined));
  const flowing = useFlowing(id);
  const inGlow = useTargetGlow(id, "control", "handle-highlight-blue");
  const outGlow = useSourceGlow(id, "control", "handle-highlight-red");
  const edgesOnTop = useEdgesOnTop(id);

  if (!exists) return null;
  const offset = edgesOnTop ? 0 : -16;
  const handles = (
    <NodeHandles kind="control" offset={offset} input={{ color: "#0088ff", glow: inGlow }} output={{ color: "#ff0055", glow: outGlow }} />
  );
  if (data?.collapsedInComment === true) return handles;

  return (
    <div
      className={"control-node" + (flowing ? " node-flowing" : "")}
      data-theme={theme || undefined}
      onMouseEnter={() => useAppStore.getState().setHoveredControlId(id)}
      onMouseLeave={() => {
        if (useAppStore.getState().hoveredControlId === id) useAppStore.getState().setHoveredControlId(null);
      }}
    >
      {handles}
      <div className="node-header">
        <NodeHeaderControls nodeId={id} slice="controls" />
      </div>
      <div className="control-main">
        <SkewCurve id={id} />
        <div className="control-toggles">
          <ControlToggle linkId={id} storeKey="isBipolar" nativeKey="Bipolar" titleOn="Bipolar" titleOff="Unipolar" icon={ArrowLeftRight} />
          <ControlToggle linkId={id} storeKey="isReversed" nativeKey="Direction" titleOn="Inverted" titleOff="Normal" icon={ArrowUpDown} />
          <ControlToggle linkId={id} storeKey="isBypassed" nativeKey="Bypass" titleOn="Bypassed" titleOff="Active" icon={Power} />
        </div>
      </div>
      <Depth id={id} />
    </div>
  );
}

export const ControlNodeComponent = memo(ControlNodeView);
