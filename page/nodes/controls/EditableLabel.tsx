// A node's name: shown in small capitals, a click opens a field for it.
// Committing sends the new name through the label attachment; in compact mode
// a name wider than its box scrolls back and forth while the pointer is on it.
import { memo, useEffect, useRef, useState } from "react";
import { useParamAttachment, type AttachmentSlice } from "../../core/bridge/useParamAttachment";
import { labelToCommit } from "./editRules";
import { InlineTextField } from "./InlineTextField";

export type EditableLabelProps = {
  nodeId: string;
  slice: AttachmentSlice;
  event: string;
  compact?: boolean;
  maxWidth?: number;
};

const SCROLL_STEP = 0.5;
const SCROLL_TICK_MS = 16;
const SCROLL_OVERSHOOT = 40;

function EditableLabelView({ nodeId, slice, event, compact = false, maxWidth = 80 }: EditableLabelProps) {
  const label = useParamAttachment<string>({
    paramId: nodeId,
    paramKey: "label",
    slice,
    valueType: "string",
    juceEvent: event,
    jucePayload: (value) => ({ id: nodeId, label: value }),
    skipTouch: true,
    skipFacingValue: true,
  });
  const [editing, setEditing] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const text = useRef<HTMLSpanElement>(null);
  const [offset, setOffset] = useState(0);
  const timer = useRef<number | null>(null);

  const stopScroll = () => {
    if (timer.current !== null) window.clearInterval(timer.current);
    timer.current = null;
    setOffset(0);
  };
  useEffect(() => stopScroll, []);

  const startScroll = () => {
    if (!compact || !box.current || !text.current) return;
    const overflow = text.current.scrollWidth - box.current.clientWidth;
    if (overflow <= 0) return;
    let position = 0;
    let direction = 1;
    timer.current = window.setInterval(() => {
      position += direction * SCROLL_STEP;
      if (position >= overflow + SCROLL_OVERSHOOT) direction = -1;
      else if (position <= -SCROLL_OVERSHOOT) direction = 1;
      setOffset(position);
    }, SCROLL_TICK_MS);
  };

  const open = () => {
    stopScroll();
    setEditing(true);
  };

  const commit = (typed: string) => {
    const next = labelToCommit(typed, label.value);
    if (next !== null) label.setValue(next);
  };

  const width = compact ? maxWidth : undefined;
  if (editing) {
    return (
      <InlineTextField
        initial={label.value}
        className="node-label-input"
        style={{ width: width ?? maxWidth }}
        onCommit={commit}
        onClose={() => setEditing(false)}
      />
    );
  }
  return (
    <div
      ref={box}
      className={"node-label nodrag" + (compact ? " compact" : "")}
      style={{ width, maxWidth: compact ? maxWidth : undefined }}
      onClick={(e) => {
        e.stopPropagation();
        open();
      }}
      onMouseEnter={startScroll}
      onMouseLeave={stopScroll}
      title={label.value}
    >
      <span ref={text} className="node-label-text" style={offset !== 0 ? { transform: `translateX(${-offset}px)` } : undefined}>
        {label.value}
      </span>
    </div>
  );
}

export const EditableLabel = memo(EditableLabelView);
