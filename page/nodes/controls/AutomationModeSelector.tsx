// A macro's or LFO's carrier automation: the mode button with its menu, the
// bypass button and the lane button. Mode and bypass come back with the next
// document; the lane's visibility is shown at once.
import { memo, useRef, useState, type CSSProperties } from "react";
import { createPortal } from "react-dom";
import { Eye, EyeOff, Power } from "lucide-react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { useAppStore } from "../../core/store/useAppStore";
import { useOutsideClick } from "../../core/useOutsideClick";
import { automationOptions, modeButtonStyle } from "./automation";

export type AutomationModeSelectorProps = {
  nodeId: string;
  mode?: string;
  bypassed?: boolean;
  theme?: string;
  height?: number;
};

function useLaneVisible(nodeId: string): boolean {
  return useAppStore((s) => {
    const map = nodeId.startsWith("lfo") ? s.lfos : s.macros;
    return Object.hasOwn(map, nodeId) ? map[nodeId].automationLaneVisible === true : false;
  });
}

function setLaneVisible(nodeId: string, visible: boolean) {
  const store = useAppStore.getState();
  if (nodeId.startsWith("lfo")) store.updateLfo(nodeId, { automationLaneVisible: visible });
  else store.updateMacro(nodeId, { automationLaneVisible: visible });
}

function AutomationModeSelectorView({ nodeId, mode, bypassed = false, theme, height = 22 }: AutomationModeSelectorProps) {
  const [menu, setMenu] = useState<CSSProperties | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const laneVisible = useLaneVisible(nodeId);
  const look = modeButtonStyle(mode, bypassed);

  useOutsideClick(menu !== null, [button, list], () => setMenu(null));

  const openMenu = () => {
    if (menu) {
      setMenu(null);
      return;
    }
    const rect = button.current!.getBoundingClientRect();
    setMenu({ left: rect.left, top: rect.bottom + 2, width: rect.width });
  };

  const choose = (value: string) => {
    setMenu(null);
    sendToJuce("MACRO_AUTOMATION_CHANGED", { macroId: nodeId, mode: value });
  };

  const clear = () => {
    setMenu(null);
    sendToJuce("MACRO_AUTOMATION_CLEAR", { macroId: nodeId });
    setLaneVisible(nodeId, false);
  };

  const toggleLane = () => {
    const visible = !laneVisible;
    setLaneVisible(nodeId, visible);
    sendToJuce("MACRO_AUTOMATION_LANE_VISIBLE", { macroId: nodeId, visible });
  };

  return (
    <div className="automation-selector nodrag" style={{ height }} onClick={(e) => e.stopPropagation()}>
      <button
        ref={button}
        type="button"
        className={"automation-mode nodrag" + (look.struck ? " bypassed" : "")}
        style={{
          color: look.struck ? undefined : look.color,
          background: look.struck ? undefined : look.background,
          opacity: look.opacity,
          textDecoration: look.struck ? "line-through" : undefined,
        }}
        onClick={openMenu}
      >
        {look.label}
      </button>
      <button
        type="button"
        className={"automation-bypass nodrag" + (bypassed ? "" : " lit")}
        title={bypassed ? "Enable automation" : "Bypass automation"}
        onClick={() => sendToJuce("MACRO_AUTOMATION_BYPASS_CHANGED", { macroId: nodeId, bypassed: !bypassed })}
      >
        <Power size={11} />
      </button>
      <button
        type="button"
        className={"automation-lane nodrag" + (laneVisible ? " visible" : "")}
        title={laneVisible ? "Hide automation lane" : "Show automation lane"}
        onClick={toggleLane}
      >
        {laneVisible ? <Eye size={11} /> : <EyeOff size={11} />}
      </button>
      {menu &&
        createPortal(
          <div ref={list} className="automation-menu nodrag" style={menu} data-theme={theme || undefined}>
            {automationOptions.map((option) => (
              <div
                key={option.value}
                className={"automation-menu-item" + (option.value === (mode ?? "trim_read") ? " current" : "")}
                style={{ color: option.color }}
                onClick={() => choose(option.value)}
              >
                {option.label}
              </div>
            ))}
            <div className="automation-menu-separator" />
            <div className="automation-menu-item clear" onClick={clear}>
              Clear Automation
            </div>
          </div>,
          document.body,
        )}
    </div>
  );
}

export const AutomationModeSelector = memo(AutomationModeSelectorView);
