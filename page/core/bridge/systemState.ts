// The body of the page's state loading: the editor state document into the
// store and the canvas, and the LFO preset bank that every loaded LFO and
// envelope node carries. Each entry point catches its own errors, logs them
// and leaves the page as it was.
import { decodeBase64Json } from "./decode";
import { attachPresets, buildNodeRecords, parseHandOff, type FlowNodeObject } from "./stateDocument";
import { emptyPresetBank, withPlaceholderRecords, type ModRow, type PresetSlot, type ReaperTrack } from "../store/records";
import { useAppStore, withStoreUpdatesHeld } from "../store/useAppStore";
import { keepUnchangedRecords, sameValue } from "../store/keepUnchanged";

/** A loaded document waiting for the canvas; only its nodes are applied there. */
export type PendingGraphState = { nodes: FlowNodeObject[]; edges: unknown[]; modTableRows: ModRow[]; version: number };

// Page-wide: one more for every document (or empty load) the page accepts.
let pendingStateVersion = 0;

export function currentPendingStateVersion(): number {
  return pendingStateVersion;
}

export interface SystemState {
  /** Window function `loadParsedState`: the hand-off text of the native export. */
  loadParsedState(text: unknown): void;
  /** Detail of "LFO_PRESET_BANK_UPDATE": Base64 JSON of the 32 bank entries. */
  receivePresetBank(detail: unknown): void;
  presetBank(): PresetSlot[];
}

function dispatch(name: string, detail?: unknown) {
  window.dispatchEvent(detail === undefined ? new CustomEvent(name) : new CustomEvent(name, { detail }));
}

export function createSystemState(onPending: (state: PendingGraphState) => void): SystemState {
  let presets = emptyPresetBank();

  function offer(nodes: FlowNodeObject[], edges: unknown[], modTableRows: ModRow[]) {
    pendingStateVersion += 1;
    onPending({ nodes, edges, modTableRows, version: pendingStateVersion });
  }

  function loadDocument(text: unknown) {
    try {
      const handOff = parseHandOff(text);
      if (handOff.kind === "empty") {
        offer([], [], []);
        return;
      }
      const document = handOff.document;
      // Everything is worked out before the first change is made.
      const nodes = attachPresets(document.nodes ?? [], presets);
      const records = buildNodeRecords(nodes, useAppStore.getState());
      const modTableRows = document.modTableRows ?? [];

      if (document.theme) dispatch("themeLoaded", document.theme);
      useAppStore.setState({
        showModTable: document.showModTable === true,
        showSlotSidebar: document.showSlotTable === true,
        edgesOnTop: document.edgesOnTop === true,
      });
      if (document.slots)
        dispatch("slotsLoaded", {
          slots: document.slots,
          selectedSlotId: document.selectedSlotId || "",
          viewport: document.viewport ?? null,
        });
      if (document.unsaved === true) dispatch("projectUnsaved");
      // Records and rows the document leaves as they were keep their objects,
      // so that only what changed is drawn again.
      const held = useAppStore.getState();
      useAppStore.setState({
        knobs: keepUnchangedRecords(held.knobs, withPlaceholderRecords(held.knobs, records.knobs)),
        macros: keepUnchangedRecords(held.macros, withPlaceholderRecords(held.macros, records.macros)),
        controls: keepUnchangedRecords(held.controls, records.controls),
        lfos: keepUnchangedRecords(held.lfos, withPlaceholderRecords(held.lfos, records.lfos)),
        comments: keepUnchangedRecords(held.comments, records.comments),
        modTableRows: sameValue(held.modTableRows, modTableRows) ? held.modTableRows : modTableRows,
      });
      offer(nodes, document.edges ?? [], modTableRows);
    } catch (error) {
      console.error("[useSystemState] Load Parsed State Failed:", error);
    }
  }

  return {
    // The document's changes (view flags, slots, records, rows) reach the
    // store's subscribers as one.
    loadParsedState: (text) => withStoreUpdatesHeld(() => loadDocument(text)),

    receivePresetBank(detail) {
      try {
        const bank = decodeBase64Json(detail);
        if (!Array.isArray(bank)) throw new TypeError("the preset bank is not an array");
        presets = bank as PresetSlot[];
      } catch (error) {
        console.error("[useSystemState] Failed to decode preset bank:", error);
      }
    },

    presetBank: () => presets,
  };
}

/** Detail of "selectedTracksInfo": Base64 JSON of [{index, name}]; anything else is dropped quietly. */
export function receiveSelectedTracks(detail: unknown): void {
  try {
    const tracks = decodeBase64Json(detail);
    if (Array.isArray(tracks)) useAppStore.getState().setSelectedReaperTracks(tracks as ReaperTrack[]);
  } catch {
    // The native side sends the list again at the next request.
  }
}
