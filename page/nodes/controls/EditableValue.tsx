// A knob's or macro's value as text: REAPER's display text when there is
// one, cut to the record's decimals. A click opens a field whose text goes to
// the native side to be parsed; the new value comes back with the batch. A
// field left with the text it opened with sends nothing.
import { memo, useState } from "react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { useAppStore } from "../../core/store/useAppStore";
import { truncateDecimals } from "../knobMath";
import { valueTextToCommit } from "./editRules";
import { InlineTextField } from "./InlineTextField";

export type EditableValueProps = { nodeId: string; nodeType: "knob" | "macro" };

/** The text a knob or macro record shows as its value. */
export function shownValueText(record: { value: number; displayValue?: string; decimals?: number } | undefined): string {
  if (!record) return "";
  const text = record.displayValue ?? (Number.isFinite(record.value) ? record.value.toFixed(2) : "");
  return truncateDecimals(text, record.decimals);
}

function EditableValueView({ nodeId, nodeType }: EditableValueProps) {
  const shown = useAppStore((s) => {
    const map = (nodeType === "knob" ? s.knobs : s.macros) as Record<string, { value: number; displayValue?: string; decimals?: number }>;
    return shownValueText(Object.hasOwn(map, nodeId) ? map[nodeId] : undefined);
  });
  // The text the field opened with while it is open, else null.
  const [opened, setOpened] = useState<string | null>(null);

  if (opened !== null) {
    const commit = (typed: string) => {
      const rawText = valueTextToCommit(typed, opened);
      if (rawText !== null) sendToJuce("KNOB_VALUE_TEXT_INPUT", { parentId: nodeId, rawText, nodeType });
    };
    return <InlineTextField initial={opened} className="node-value-input" onCommit={commit} onClose={() => setOpened(null)} />;
  }
  return (
    <div
      className="node-value nodrag"
      title={shown}
      onClick={(e) => {
        e.stopPropagation();
        setOpened(shown);
      }}
    >
      {shown}
    </div>
  );
}

export const EditableValue = memo(EditableValueView);
