// The strip above the curve: collapse, active, anchor visibility, the preset
// overlay's Load and Save, the name, and the node-level MAP, automation,
// theme and delete controls. Its background drags the node.
import { memo, useState } from "react";
import { ChevronDown, ChevronRight, Eye, EyeOff, Power } from "lucide-react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { labelToCommit } from "../../nodes/controls/editRules";
import { InlineTextField } from "../../nodes/controls/InlineTextField";
import { AutomationModeSelector } from "../../nodes/controls/AutomationModeSelector";
import { NodeHeaderControls } from "../../nodes/controls/NodeHeaderControls";
import { updateLfoRecord, useLfoRecord } from "../lfoStore";
import { useLfoSetting, writeLfoProp } from "./lfoProps";

export type PresetMode = "load" | "save" | null;

export type LfoHeaderProps = {
  nodeId: string;
  presetMode: PresetMode;
  setPresetMode: (mode: PresetMode) => void;
  onCloseSyncDropdown: () => void;
};

function LfoHeaderView({ nodeId, presetMode, setPresetMode, onCloseSyncDropdown }: LfoHeaderProps) {
  const record = useLfoRecord(nodeId);
  const active = useLfoSetting<boolean>(nodeId, "triggerPlay", "boolean");
  const anchorsShown = useLfoSetting<boolean>(nodeId, "showAnchors", "boolean");
  const [renaming, setRenaming] = useState(false);
  const collapsed = record?.isCollapsed === true;
  const isMapping = record?.isMapping === true;
  const label = record?.label || "LFO";
  const bypassed = !active.value;

  const toggleCollapse = () => {
    updateLfoRecord(nodeId, { isCollapsed: !collapsed });
    sendToJuce("NODE_COLLAPSED_CHANGED", { id: nodeId, isCollapsed: !collapsed });
  };
  const choosePreset = (mode: "load" | "save") => {
    setPresetMode(presetMode === mode ? null : mode);
    onCloseSyncDropdown();
  };

  return (
    <div className="lfo-header">
      <button type="button" className="lfo-icon-btn nodrag" title={collapsed ? "Expand" : "Collapse"} onClick={toggleCollapse}>
        {collapsed ? <ChevronRight size={14} /> : <ChevronDown size={14} />}
      </button>
      <button
        type="button"
        className={"lfo-icon-btn lfo-active-btn nodrag" + (bypassed ? " on" : "")}
        title={bypassed ? "Bypassed" : "Active"}
        onClick={() => active.setValue(!active.value)}
      >
        <Power size={12} />
      </button>
      <button
        type="button"
        className={"lfo-icon-btn lfo-anchors-btn nodrag" + (anchorsShown.value ? " on" : "")}
        title={anchorsShown.value ? "Hide Anchors" : "Show Anchors"}
        onClick={() => anchorsShown.setValue(!anchorsShown.value)}
      >
        {anchorsShown.value ? <Eye size={12} /> : <EyeOff size={12} />}
      </button>
      <button type="button" className={"lfo-text-btn nodrag" + (presetMode === "load" ? " on" : "")} title="Load Preset" onClick={() => choosePreset("load")}>
        Load
      </button>
      <button type="button" className={"lfo-text-btn nodrag" + (presetMode === "save" ? " on" : "")} title="Save Preset" onClick={() => choosePreset("save")}>
        Save
      </button>
      {renaming ? (
        <InlineTextField
          initial={label}
          className="lfo-label-input"
          style={{ width: 80 }}
          onClose={() => setRenaming(false)}
          onCommit={(typed) => {
            const next = labelToCommit(typed, label, "LFO");
            if (next !== null) writeLfoProp(nodeId, "label", next);
          }}
        />
      ) : (
        // A long name is cut at the header's edge: the tooltip holds all of it.
        <span className="lfo-label nodrag" title={`${label}\nClick to rename`} onClick={() => setRenaming(true)}>
          {label}
        </span>
      )}
      <div className="lfo-header-right nodrag" onClick={(e) => e.stopPropagation()}>
        <button
          type="button"
          className={"lfo-text-btn lfo-map nodrag" + (isMapping ? " mapping" : "")}
          onClick={() => sendToJuce("MACRO_MAP_CHANGED", { macroId: nodeId })}
        >
          {isMapping ? "MAPPING" : "MAP"}
        </button>
        <AutomationModeSelector
          nodeId={nodeId}
          mode={record?.automationMode}
          bypassed={record?.automationBypassed === true}
          theme={record?.theme}
          height={18}
        />
        <NodeHeaderControls nodeId={nodeId} slice="lfos" themeSize={16} />
      </div>
    </div>
  );
}

export const LfoHeader = memo(LfoHeaderView);
