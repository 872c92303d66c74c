// The canvas's keys, outside text fields: Space to the host, Shift+W/A/S/D
// align, F flow highlight while held, C comment, P save a patch, G grid,
// Ctrl+C/V copy and paste, Delete/Backspace delete, Escape unselect. Handled
// keys go no further. Also reports focus entering and leaving text fields.
import { useEffect, useRef } from "react";
import type { Edge, Node } from "@xyflow/react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { useAppStore } from "../../core/store/useAppStore";
import { isEditableTarget, isTextField } from "../components/textTargets";
import { flowHighlight } from "./flow";
import { ALIGN_KEYS, alignPayload, commentRequest, selectedNodes } from "./selection";
import { selectedNodeIdsWithMembers } from "../../library/patches/patchRecords";
import type { XY } from "./geometry";

export interface CanvasKeyboardOptions {
  /** The nodes on the canvas. */
  shownNodes: () => Node[];
  edges: () => Edge[];
  unselectAll: () => void;
  /** The canvas point under the centre of the canvas; null before the canvas exists. */
  canvasCentre: () => XY | null;
  /** Captures the preview image of the selection and opens the patch browser to save. */
  savePatch: () => void;
  /** Told when the user asks for a comment around the selection. */
  commentRequested: () => void;
  /** Sends a page event (the canvas adds what a paste needs to land in view). */
  send: (name: string, payload: object) => void;
}

const inTextField = (event: KeyboardEvent) => isEditableTarget(event.target);

/** Shows the flow highlight from the given nodes; none clears it. */
export function showFlow(startIds: string[], edges: Edge[]): void {
  const { edgeIds, nodeIds } = flowHighlight(startIds, edges);
  const store = useAppStore.getState();
  store.setFlowingEdgeIds(edgeIds);
  store.setFlowingNodeIds(nodeIds);
}

export function useCanvasKeyboard(options: CanvasKeyboardOptions) {
  const latest = useRef(options);
  latest.current = options;

  useEffect(() => {
    let flowHeld = false;

    const take = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
    };

    const onKeyDown = (event: KeyboardEvent) => {
      if (inTextField(event)) return;
      const { shownNodes, edges, canvasCentre, savePatch, commentRequested, send } = latest.current;
      const key = event.key.toLowerCase();
      const command = event.ctrlKey || event.metaKey;

      if (event.code === "Space" || event.key === " ") {
        take(event);
        if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
        sendToJuce("FORWARD_KEY_TO_REAPER", { key: "Space" });
        return;
      }
      if (event.shiftKey && !command && key in ALIGN_KEYS) {
        take(event);
        const payload = alignPayload(ALIGN_KEYS[key], shownNodes());
        if (payload) sendToJuce("ALIGN_NODES", payload);
        return;
      }
      if (command && !event.shiftKey && key === "c") {
        const nodeIds = selectedNodeIdsWithMembers(shownNodes());
        if (nodeIds.length === 0) return;
        take(event);
        sendToJuce("COPY_NODES", { nodeIds });
        return;
      }
      if (command && !event.shiftKey && key === "v") {
        const centre = canvasCentre();
        if (!centre) return;
        take(event);
        send("PASTE_NODES", { dropX: Math.round(centre.x), dropY: Math.round(centre.y), loadMode: "on-track" });
        return;
      }
      if (command) return;
      if (key === "c") {
        const payload = commentRequest(shownNodes());
        if (!payload) return;
        take(event);
        commentRequested();
        sendToJuce("REQUEST_ADD_COMMENT", payload);
        return;
      }
      if (event.shiftKey) return;
      if (key === "f") {
        const selected = selectedNodes(shownNodes());
        if (selected.length === 0) return;
        take(event);
        flowHeld = true;
        showFlow(
          selected.map((n) => n.id),
          edges(),
        );
        return;
      }
      if (key === "p") {
        if (!selectedNodes(shownNodes()).some((n) => n.type !== "comment")) return;
        take(event);
        savePatch();
        return;
      }
      if (key === "g") {
        take(event);
        const store = useAppStore.getState();
        const value = store.globalSettings.smallGrid !== true;
        store.setGlobalSetting("smallGrid", value);
        sendToJuce("SET_GLOBAL_SETTING", { key: "smallGrid", value });
      }
    };

    const onKeyUp = (event: KeyboardEvent) => {
      if (event.key.toLowerCase() !== "f" || !flowHeld) return;
      flowHeld = false;
      showFlow([], []);
    };

    const onDeleteOrEscape = (event: KeyboardEvent) => {
      if (inTextField(event)) return;
      if (event.key === "Delete" || event.key === "Backspace") {
        const selected = selectedNodes(latest.current.shownNodes());
        if (selected.length > 0) sendToJuce("REQUEST_DELETE_ITEMS", { nodes: selected.map((n) => ({ id: n.id })) });
      } else if (event.key === "Escape") {
        latest.current.unselectAll();
      }
    };

    const onFocusIn = (event: FocusEvent) => {
      if (isTextField(event.target)) sendToJuce("TEXT_INPUT_FOCUS", {});
    };
    const onFocusOut = (event: FocusEvent) => {
      if (isTextField(event.target)) sendToJuce("TEXT_INPUT_BLUR", {});
    };

    window.addEventListener("keydown", onKeyDown, true);
    window.addEventListener("keyup", onKeyUp, true);
    window.addEventListener("keydown", onDeleteOrEscape);
    document.addEventListener("focusin", onFocusIn);
    document.addEventListener("focusout", onFocusOut);
    return () => {
      window.removeEventListener("keydown", onKeyDown, true);
      window.removeEventListener("keyup", onKeyUp, true);
      window.removeEventListener("keydown", onDeleteOrEscape);
      document.removeEventListener("focusin", onFocusIn);
      document.removeEventListener("focusout", onFocusOut);
    };
  }, []);
}
