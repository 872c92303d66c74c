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
import { currentPendingStateVersion, type PendingGraphState } from "./systemState";
import { holdStoreUpdates } from "../store/useAppStore";
import type { FlowNodeObject } from "./stateDocument";

const RELEASE_UNSHOWN_MS = 1000;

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
  // A document's changes to the store reach its subscribers together with
  // the canvas's count of documents shown, once the canvas has its nodes:
  // one update for the document, not one for its records and one for that.
  const heldUntilShown = useRef<(() => void)[]>([]);

  useEffect(() => {
    window.loadParsedState = (text) => {
      const release = holdStoreUpdates();
      const before = currentPendingStateVersion();
      system.loadParsedState(text);
      if (currentPendingStateVersion() === before) release();
      else {
        heldUntilShown.current.push(release);
        // Should the canvas never get to it, the subscribers still hear of it.
        setTimeout(release, RELEASE_UNSHOWN_MS);
      }
    };
    window.clearCanvas = system.clearCanvas;
    window.handleReaperParamChangeBatch = sync.handleReaperParamChangeBatch;
    window.setRangeMinMax = sync.setRangeMinMax;
    sendToJuce("REACT_READY", {});
    return () => {
      delete window.loadParsedState;
      delete window.clearCanvas;
      delete window.handleReaperParamChangeBatch;
      delete window.setRangeMinMax;
      for (const release of heldUntilShown.current.splice(0)) release();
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
    for (const release of heldUntilShown.current.splice(0)) release();
  }, [trigger]);

  const onPaneClick = useCallback(() => {}, []);
  return { onPaneClick };
}
