// A macro's MIDI learn button: starts learning, shows the learned controller,
// and offers a clear button while one is assigned.
import { memo } from "react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { compactLabels, midiLearnLabel, wideLabels } from "./automation";

export type MidiLearnButtonProps = {
  macroId: string;
  learning: boolean;
  cc?: number;
  variant: "wide" | "compact";
};

function MidiLearnButtonView({ macroId, learning, cc, variant }: MidiLearnButtonProps) {
  const assigned = cc !== undefined && cc !== null && cc >= 0;
  const label = midiLearnLabel(variant === "wide" ? wideLabels : compactLabels, learning, cc);
  const state = learning ? "learning" : assigned ? "assigned" : "idle";
  return (
    <div className={`midi-learn ${variant} nodrag`} onClick={(e) => e.stopPropagation()}>
      <button
        type="button"
        className={`midi-learn-button ${state} nodrag`}
        onClick={() => sendToJuce("MACRO_MIDI_LEARN", { macroId })}
      >
        {label}
      </button>
      {assigned && (
        <button
          type="button"
          className="midi-learn-clear nodrag"
          title="Clear MIDI assignment"
          onClick={() => sendToJuce("MACRO_MIDI_CLEAR", { macroId })}
        >
          ×
        </button>
      )}
    </div>
  );
}

export const MidiLearnButton = memo(MidiLearnButtonView);
