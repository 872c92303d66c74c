// The theme dot and the delete cross at a node's upper right. The node goes
// away only when the next document arrives without it.
import { memo } from "react";
import { X } from "lucide-react";
import { CompactThemeSelector } from "../../library/themes/ThemeSelector";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { useParamAttachment, type AttachmentSlice } from "../../core/bridge/useParamAttachment";

export type NodeHeaderControlsProps = {
  nodeId: string;
  slice: AttachmentSlice;
  onThemeMenuChange?: (open: boolean) => void;
  themeSize?: number;
};

function NodeHeaderControlsView({ nodeId, slice, onThemeMenuChange, themeSize = 18 }: NodeHeaderControlsProps) {
  const theme = useParamAttachment<string>({
    paramId: nodeId,
    paramKey: "theme",
    slice,
    valueType: "string",
    juceEvent: "NODE_THEME_CHANGED",
    jucePayload: (value) => ({ id: nodeId, theme: value }),
    skipTouch: true,
    skipFacingValue: true,
  });
  return (
    <div className="node-header-controls nodrag" onClick={(e) => e.stopPropagation()}>
      <CompactThemeSelector value={theme.value || undefined} onChange={theme.setValue} size={themeSize} onOpenChange={onThemeMenuChange} />
      <button
        type="button"
        className="node-delete nodrag"
        title="Delete"
        onClick={() => sendToJuce("REQUEST_DELETE_ITEMS", { nodes: [{ id: nodeId }] })}
      >
        <X size={12} />
      </button>
    </div>
  );
}

export const NodeHeaderControls = memo(NodeHeaderControlsView);
