// A node's name: shown in small capitals, a click opens a field for it.
// Committing sends the new name through the label attachment; in compact mode
// a name wider than its box scrolls back and forth while the pointer is on it.
import { memo, useEffect, useRef, useState, type KeyboardEvent } from "react";
import { useParamAttachment, type AttachmentSlice } from "../../shell/bridge/useParamAttachment";
import { labelToCommit } from "./editRules";
import { keepKeyInField } from "./pointer";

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
  const [draft, setDraft] = useState("");
  const cancelled = useRef(false);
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
    cancelled.current = false;
    setDraft(label.value);
    setEditing(true);
  };

  const commit = () => {
    setEditing(false);
    if (cancelled.current) return;
    const next = labelToCommit(draft, label.value);
    if (next !== null) label.setValue(next);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    keepKeyInField(e);
    if (e.key === "Enter") e.currentTarget.blur();
    else if (e.key === "Escape") {
      cancelled.current = true;
      e.currentTarget.blur();
    }
  };

  const width = compact ? maxWidth : undefined;
  if (editing) {
    return (
      <input
        className="node-label-input nodrag"
        style={{ width: width ?? maxWidth }}
        value={draft}
        autoFocus
        onFocus={(e) => e.currentTarget.select()}
        onChange={(e) => setDraft(e.target.value)}
        onBlur={commit}
        onKeyDown={onKeyDown}
        onKeyUp={keepKeyInField}
        onMouseDown={(e) => e.stopPropagation()}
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
