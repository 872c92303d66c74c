// The canvas node of a macro: its knob with label and value, the Map, MIDI
// learn and Flip buttons, and its carrier's automation controls.
import { memo, type ReactNode } from "react";
import type { NodeProps } from "@xyflow/react";
import { NodeHandles } from "./NodeHandles";
import { ArrowUpDown } from "lucide-react";
import { sendToJuce } from "../core/bridge/sendToJuce";
import { useShallow } from "zustand/react/shallow";
import { useAppStore } from "../core/store/useAppStore";
import { KnobHead } from "./KnobHead";
import { clamp01 } from "./knobMath";
import { EditableLabel } from "./controls/EditableLabel";
import { EditableValue } from "./controls/EditableValue";
import { MidiLearnButton } from "./controls/MidiLearnButton";
import { AutomationModeSelector } from "./controls/AutomationModeSelector";
import { NodeHeaderControls } from "./controls/NodeHeaderControls";
import { useEdgesOnTop, useFlowing, useSourceGlow, useTargetGlow } from "./nodeState";

function MacroModulatedValue({ id }: { id: string }) {
  const text = useAppStore((s) => {
    if (!Object.hasOwn(s.macros, id)) return undefined;
    const { value, modDepth } = s.macros[id];
    return modDepth === undefined ? undefined : clamp01(value + modDepth).toFixed(2);
  });
  return text === undefined ? null : <div className="knob-modulated">{text}</div>;
}

/** A knob head with its name and value under it. */
export const RotaryKnob = memo(function RotaryKnob(props: {
  id: string;
  nodeType: "knob" | "macro";
  labelEvent: string;
  children?: ReactNode;
}) {
  const slice = props.nodeType === "knob" ? "knobs" : "macros";
  return (
    <div className="macro-rotary">
      <KnobHead nodeId={props.id} nodeType={props.nodeType} size={50} />
      <EditableLabel nodeId={props.id} slice={slice} event={props.labelEvent} />
      <EditableValue nodeId={props.id} nodeType={props.nodeType} />
      {props.children}
    </div>
  );
});

/** The macro's knob, with the modulated value under it while links drive it. */
export const MacroRotaryKnob = memo(function MacroRotaryKnob({ id }: { id: string }) {
  return (
    <RotaryKnob id={id} nodeType="macro" labelEvent="MACRO_LABEL_CHANGED">
      <MacroModulatedValue id={id} />
    </RotaryKnob>
  );
});

function MacroNodeView({ id, data }: NodeProps) {
  // The fields drawn here, not the record: a new value redraws only the knob and its texts.
  const macro = useAppStore(
    useShallow((s) => {
      if (!Object.hasOwn(s.macros, id)) return undefined;
      const { theme, isMapping, isMidiLearning, midiCC, automationMode, automationBypassed } = s.macros[id];
      return { theme, isMapping, isMidiLearning, midiCC, automationMode, automationBypassed };
    }),
  );
  const theme = macro?.theme;
  const isMapping = macro?.isMapping === true;
  const flowing = useFlowing(id);
  const inGlow = useTargetGlow(id, "macro", "handle-highlight-red");
  const outGlow = useSourceGlow(id, "macro", "handle-highlight-blue");
  const edgesOnTop = useEdgesOnTop(id);

  if (!macro) return null;
  const offset = edgesOnTop ? 10 : -6;
  const handles = (
    <NodeHandles kind="macro" offset={offset} input={{ color: "#ff0055", glow: inGlow }} output={{ color: "#0088ff", glow: outGlow }} />
  );
  if (data?.collapsedInComment === true) return handles;

  return (
    <div className={"macro-node" + (flowing ? " node-flowing" : "")} data-theme={theme || undefined}>
      {handles}
      <div className="macro-box">
        <div className="node-header">
          <NodeHeaderControls nodeId={id} slice="macros" />
        </div>
        <div className="macro-main">
          <MacroRotaryKnob id={id} />
          <div className="macro-actions" onClick={(e) => e.stopPropagation()}>
            <button
              type="button"
              className={"macro-action-btn macro-map nodrag" + (isMapping ? " mapping" : "")}
              onClick={() => sendToJuce("MACRO_MAP_CHANGED", { macroId: id })}
            >
              {isMapping ? "Mapping" : "Map"}
            </button>
            <MidiLearnButton macroId={id} learning={macro.isMidiLearning === true} cc={macro.midiCC} variant="wide" />
            <button
              type="button"
              className="macro-action-btn nodrag"
              title="Invert direction of all connected controls"
              onClick={() => sendToJuce("MACRO_FLIP_CHILDREN", { macroId: id })}
            >
              <ArrowUpDown size={10} /> Flip
            </button>
          </div>
        </div>
        <div className="macro-automation">
          <AutomationModeSelector nodeId={id} mode={macro.automationMode} bypassed={macro.automationBypassed === true} theme={theme} />
        </div>
      </div>
    </div>
  );
}

export const MacroNodeComponent = memo(MacroNodeView);
