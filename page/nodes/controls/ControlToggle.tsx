// One of a link's on/off settings (bipolar, direction, bypass) as an icon
// button, bound through the attachment to its store key and native key.
import { memo, type ComponentType } from "react";
import { useParamAttachment } from "../../core/bridge/useParamAttachment";

export type ControlToggleProps = {
  linkId: string;
  storeKey: "isBipolar" | "isReversed" | "isBypassed";
  nativeKey: "Bipolar" | "Direction" | "Bypass";
  titleOn: string;
  titleOff: string;
  icon: ComponentType<{ size?: number; color?: string }>;
  iconSize?: number;
};

function ControlToggleView({ linkId, storeKey, nativeKey, titleOn, titleOff, icon: Icon, iconSize = 14 }: ControlToggleProps) {
  const setting = useParamAttachment<boolean>({
    paramId: linkId,
    paramKey: storeKey,
    slice: "controls",
    valueType: "boolean",
    juceEvent: "CONTROL_SETTING_CHANGED",
    jucePayload: (value) => ({ id: linkId, key: nativeKey, value }),
    skipTouch: true,
    skipFacingValue: true,
  });
  const on = setting.value === true;
  return (
    <button
      type="button"
      className={"control-toggle nodrag" + (on ? " on" : "")}
      title={on ? titleOn : titleOff}
      aria-pressed={on}
      onClick={(e) => {
        e.stopPropagation();
        setting.setValue(!on);
      }}
    >
      <Icon size={iconSize} color={on ? "var(--btn-active-text, #00f0ff)" : "var(--btn-text, #666)"} />
    </button>
  );
}

export const ControlToggle = memo(ControlToggleView);
