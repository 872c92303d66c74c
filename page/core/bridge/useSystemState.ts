// The state-loading half of the bridge: `loadParsedState` and `clearCanvas`
// for the window, and the LFO preset bank kept from "LFO_PRESET_BANK_UPDATE".
import { useEffect, useRef } from "react";
import { sendToJuce } from "./sendToJuce";
import { createSystemState, type PendingGraphState, type SystemState } from "./systemState";

export function useSystemState(onPending: (state: PendingGraphState) => void) {
  const latest = useRef(onPending);
  latest.current = onPending;
  const system = useRef<SystemState | null>(null);
  if (system.current === null) system.current = createSystemState((state) => latest.current(state));

  useEffect(() => {
    const onPresetBank = (event: Event) => system.current!.receivePresetBank((event as CustomEvent).detail);
    window.addEventListener("LFO_PRESET_BANK_UPDATE", onPresetBank);
    return () => window.removeEventListener("LFO_PRESET_BANK_UPDATE", onPresetBank);
  }, []);

  return {
    loadParsedState: system.current.loadParsedState,
    clearCanvas: () => sendToJuce("CLEAR_CANVAS", {}),
  };
}
