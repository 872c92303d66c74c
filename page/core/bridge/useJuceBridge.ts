// The canvas's end of the bridge: installs the window functions the native
// side calls for documents, values and clearing, and announces the page with
// "REACT_READY" in the same step, so the document that answers it always
// finds `loadParsedState`. A loaded document's nodes reach the canvas through
// `setNodes`, only when newer than the last one applied: several documents
// arriving before a render leave only the last one on the canvas.
import { useCallback, useEffect, useRef, useState } from "react";
import "./windowApi";
import { sendToJuce } from "./sendToJuce";
import { useParamSync } from "./useParamSync";
import { useSystemState } from "./useSystemState";
import type { PendingGraphState } from "./systemState";
import type { FlowNodeObject } from "./stateDocument";

export interface JuceBridgeOptions {
  /** Replaces the canvas's whole node list. */
  setNodes: (nodes: FlowNodeObject[]) => void;
}

export function useJuceBridge({ setNodes }: JuceBridgeOptions) {
  const pending = useRef<PendingGraphState | null>(null);
  const lastApplied = useRef(0);
  const [trigger, setTrigger] = useState(0);
  const system = useSystemState((state) => {
    pending.current = state;
    setTrigger((n) => n + 1);
  });
  const sync = useParamSync();

  useEffect(() => {
    window.loadParsedState = system.loadParsedState;
    window.clearCanvas = system.clearCanvas;
    window.handleReaperParamChangeBatch = sync.handleReaperParamChangeBatch;
    window.setRangeMinMax = sync.setRangeMinMax;
    sendToJuce("REACT_READY", {});
    return () => {
      delete window.loadParsedState;
      delete window.clearCanvas;
      delete window.handleReaperParamChangeBatch;
      delete window.setRangeMinMax;
    };
    // Installed once for the life of the canvas.
  }, []);

  const latestSetNodes = useRef(setNodes);
  latestSetNodes.current = setNodes;
  useEffect(() => {
    const state = pending.current;
    if (state && state.version > lastApplied.current) {
      lastApplied.current = state.version;
      latestSetNodes.current(state.nodes);
    }
  }, [trigger]);

  const onPaneClick = useCallback(() => {}, []);
  return { onPaneClick };
}
