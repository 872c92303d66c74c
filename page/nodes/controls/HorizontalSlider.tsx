// A horizontal slider bound to one store field through the parameter
// attachment: a press jumps to the pointer and follows it (Shift for fine
// moves), Ctrl/Meta+press or a double-click restores the default. Shared by
// the link node, the modulation table and the LFO editor.
import { memo, useRef, type MouseEvent } from "react";
import { useParamAttachment, type AttachmentSlice } from "../../core/bridge/useParamAttachment";
import { fillSpan, fineMove, norm, overlaySpan, valueAtFraction } from "./sliderMath";
import { followPointer } from "./pointer";

export type SliderVariant = "modTable" | "control";

export const sliderVariants: Record<SliderVariant, { track: string; thumb: string }> = {
  modTable: { track: "hslider-track hslider-modtable", thumb: "hslider-thumb hslider-thumb-modtable" },
  control: { track: "hslider-track hslider-control", thumb: "hslider-thumb hslider-thumb-control" },
};

export type HorizontalSliderProps = {
  paramId: string;
  paramKey?: string;
  slice?: AttachmentSlice;
  juceEvent?: string;
  jucePayload?: (value: number) => unknown;
  touchPayload?: unknown;
  variant?: SliderVariant;
  min?: number;
  max?: number;
  skipTouch?: boolean;
  skipFacingValue?: boolean;
  showFill?: boolean;
  dimBelowNorm?: number;
  bipolar?: boolean;
  modDepth?: number;
  defaultValue?: number;
  title?: string;
};

function HorizontalSliderView(props: HorizontalSliderProps) {
  const {
    paramId,
    paramKey = "value",
    slice = "macros",
    juceEvent = "REACT_PARAM_CHANGED",
    variant = "modTable",
    min = 0,
    max = 1,
    skipTouch = false,
    skipFacingValue = false,
    showFill = false,
    dimBelowNorm,
    bipolar = false,
    modDepth,
  } = props;
  const range = { min, max };
  const defaultValue = props.defaultValue ?? (min + max) / 2;
  const attachment = useParamAttachment<number>({
    paramId,
    paramKey,
    slice,
    juceEvent,
    jucePayload: props.jucePayload ?? ((v) => ({ nodeType: "macro", parentId: paramId, val: v })),
    touchPayload: props.touchPayload ?? { nodeType: "macro", parentId: paramId },
    skipTouch,
    skipFacingValue,
  });
  const track = useRef<HTMLDivElement>(null);
  const current = useRef(attachment.value);
  current.current = attachment.value;

  const set = (v: number) => {
    current.current = v;
    attachment.setValue(v);
  };

  const fractionAt = (x: number) => {
    const rect = track.current!.getBoundingClientRect();
    return rect.width > 0 ? (x - rect.left) / rect.width : 0;
  };

  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    event.preventDefault();
    attachment.beginTouch();
    if (event.ctrlKey || event.metaKey) {
      set(defaultValue);
      attachment.endTouch();
      return;
    }
    set(valueAtFraction(fractionAt(event.clientX), range));
    let previousX = event.clientX;
    followPointer(
      (move) => {
        set(move.shiftKey ? fineMove(current.current, move.x - previousX, range) : valueAtFraction(fractionAt(move.x), range));
        previousX = move.x;
      },
      () => attachment.endTouch(),
    );
  };

  const onDoubleClick = (event: MouseEvent) => {
    event.stopPropagation();
    attachment.beginTouch();
    set(defaultValue);
    attachment.endTouch();
  };

  const n = Math.min(1, Math.max(0, norm(attachment.value, range)));
  const dim = dimBelowNorm !== undefined && n < dimBelowNorm;
  const classes = sliderVariants[variant];
  const fill = showFill ? fillSpan(n, bipolar) : null;
  const overlay = modDepth !== undefined && modDepth !== 0 ? overlaySpan(attachment.value, modDepth, range) : null;

  return (
    <div
      ref={track}
      className={classes.track + " nodrag"}
      title={props.title}
      onMouseDown={onMouseDown}
      onDoubleClick={onDoubleClick}
      data-value={attachment.value}
    >
      {fill && (
        <div className="hslider-fill" style={{ left: `${fill.left}%`, width: `${fill.width}%`, opacity: dim ? 0.5 : 1 }} />
      )}
      {overlay && <div className="hslider-overlay" style={{ left: `${overlay.left}%`, width: `${overlay.width}%` }} />}
      <div className={classes.thumb} style={{ left: `${n * 100}%`, opacity: dim ? 0.5 : 1 }} />
    </div>
  );
}

export const HorizontalSlider = memo(HorizontalSliderView);
