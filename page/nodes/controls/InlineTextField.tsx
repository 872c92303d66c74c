// The small text field the label, value and depth editors open in place: its
// text selected at first, Enter or leaving it commits, Escape closes it
// without committing, and its keys stay away from the canvas's shortcuts.
import { useRef, useState, type CSSProperties, type KeyboardEvent } from "react";
import { keepKeyInField } from "./pointer";

export type InlineTextFieldProps = {
  initial: string;
  className: string;
  style?: CSSProperties;
  /** Called with the typed text on Enter or blur. */
  onCommit: (text: string) => void;
  /** Called once the field closes, committed or not. */
  onClose: () => void;
};

/** Keys of an in-place field: Enter leaves it, Escape leaves it marked cancelled; none reach the canvas. */
export function leaveOnEnterOrEscape(e: KeyboardEvent<HTMLInputElement>, cancelled: { current: boolean }): void {
  keepKeyInField(e);
  if (e.key === "Enter") e.currentTarget.blur();
  else if (e.key === "Escape") {
    cancelled.current = true;
    e.currentTarget.blur();
  }
}

export function InlineTextField({ initial, className, style, onCommit, onClose }: InlineTextFieldProps) {
  const [draft, setDraft] = useState(initial);
  const cancelled = useRef(false);

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => leaveOnEnterOrEscape(e, cancelled);

  return (
    <input
      className={className + " nodrag"}
      style={style}
      value={draft}
      autoFocus
      onFocus={(e) => e.currentTarget.select()}
      onChange={(e) => setDraft(e.target.value)}
      onBlur={() => {
        onClose();
        if (!cancelled.current) onCommit(draft);
      }}
      onKeyDown={onKeyDown}
      onKeyUp={keepKeyInField}
      onMouseDown={(e) => e.stopPropagation()}
    />
  );
}
