// The automation modes a macro's carrier track can take, in menu order, and
// the MIDI learn button's labels.
import type { AutomationMode } from "../../core/store/records";

export type AutomationOption = { value: AutomationMode; label: string; color?: string };

export const automationOptions: readonly AutomationOption[] = [
  { value: "trim_read", label: "Trim/Read" },
  { value: "read", label: "Read", color: "#32fac8" },
  { value: "touch", label: "Touch", color: "#ffcc00" },
  { value: "latch", label: "Latch", color: "#aa66ff" },
  { value: "latch_preview", label: "Latch Preview", color: "#4488ff" },
  { value: "write", label: "Write", color: "#ff5050" },
];

export function automationOption(mode?: string): AutomationOption {
  return automationOptions.find((o) => o.value === mode) ?? automationOptions[0];
}

/** How the mode button looks: tinted with the mode's colour, struck through when bypassed. */
export function modeButtonStyle(mode: string | undefined, bypassed: boolean) {
  const option = automationOption(mode);
  if (bypassed) return { label: option.label, struck: true, opacity: 0.6 } as const;
  return {
    label: option.label,
    struck: false,
    opacity: 1,
    color: option.color,
    background: option.color ? option.color + "22" : undefined,
  } as const;
}

export type MidiLabels = { learning: string; pitchBend: string; cc: (n: number) => string; none: string };

export const wideLabels: MidiLabels = { learning: "Learn...", pitchBend: "Pitch Bend", cc: (n) => `CC ${n}`, none: "MIDI" };
export const compactLabels: MidiLabels = { learning: "CC...", pitchBend: "PB", cc: (n) => `CC${n}`, none: "MIDI" };

export const PITCH_BEND_CC = 128;

export function midiLearnLabel(labels: MidiLabels, learning: boolean, cc?: number | null): string {
  if (learning) return labels.learning;
  if (cc === undefined || cc === null || cc < 0) return labels.none;
  return cc === PITCH_BEND_CC ? labels.pitchBend : labels.cc(cc);
}
