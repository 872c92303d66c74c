// The page's one shared store: a copy of the native state that widgets show
// and edit, view flags, slots, table rows, settings and the interaction state
// several components share. Every action replaces what it touches by new
// objects; an action aimed at an id the store does not hold changes nothing
// and notifies no one.
import { create, type StateCreator } from "zustand";
import { sameValue } from "./keepUnchanged";
import type {
  CanvasPoint,
  CommentState,
  ControlState,
  KnobState,
  LfoState,
  MacroState,
  ModRow,
  ModTableClick,
  PageNodeType,
  PatchBrowserMode,
  PresetSlot,
  ReaperTrack,
  RecordMap,
  SelectedNodeIds,
  SlotState,
} from "./records";

export type GlobalSettings = Record<string, unknown>;

export interface AppState {
  knobs: RecordMap<KnobState>;
  macros: RecordMap<MacroState>;
  controls: RecordMap<ControlState>;
  lfos: RecordMap<LfoState>;
  comments: RecordMap<CommentState>;
  slots: SlotState[];
  activeSlotId: string | null;
  modTableRows: ModRow[];
  showModTable: boolean;
  showSlotSidebar: boolean;
  showChat: boolean;
  edgesOnTop: boolean;
  showPatchBrowser: boolean;
  patchBrowserMode: PatchBrowserMode;
  patchBrowserOrigin: CanvasPoint | null;
  /** PNG data URL captured for saving a patch; the canvas sets it directly. */
  patchPreviewImage: string | null;
  /** While the canvas makes that picture: the save dialog shows it, and a save claims the picture (`claimPatchPreview`). */
  patchPreviewPending: boolean;
  selectedReaperTracks: ReaperTrack[];
  showGlobalSettings: boolean;
  globalSettings: GlobalSettings;
  flowingEdgeIds: Set<string>;
  flowingNodeIds: Set<string>;
  selectedNodeIds: SelectedNodeIds;
  modTableClickedRow: ModTableClick | null;
  hoveredControlId: string | null;
  connectingNodeId: string | null;
  connectingSourceType: PageNodeType | null;
  connectingTargetType: PageNodeType | null;
  connectingAlreadyConnected: Set<string>;
  /** One more for every document's node list the canvas has shown. */
  documentVersion: number;
  /** The comment the user has just made, whose title takes the keyboard once it is shown. */
  newCommentId: string | null;
}

export interface AppActions {
  setKnobs(knobs: RecordMap<KnobState>): void;
  setMacros(macros: RecordMap<MacroState>): void;
  setControls(controls: RecordMap<ControlState>): void;
  setLfos(lfos: RecordMap<LfoState>): void;
  setComments(comments: RecordMap<CommentState>): void;
  setKnobValue(id: string, value: number, displayValue?: string): void;
  setMacroValue(id: string, value: number): void;
  updateKnob(id: string, partial: Partial<KnobState>): void;
  updateMacro(id: string, partial: Partial<MacroState>): void;
  updateControl(id: string, partial: Partial<ControlState>): void;
  updateLfo(id: string, partial: Partial<LfoState>): void;
  /** The LFO preset bank into every LFO record, in one update; records that hold an equal bank keep it. */
  setLfoPresets(presets: PresetSlot[]): void;
  setSlots(slots: SlotState[]): void;
  setActiveSlotId(id: string | null): void;
  updateSlot(id: string, partial: Partial<SlotState>): void;
  removeSlot(id: string): void;
  reorderSlots(ids: string[]): void;
  setModTableRows(rows: ModRow[]): void;
  setShowModTable(show: boolean): void;
  setShowSlotSidebar(show: boolean): void;
  setShowChat(show: boolean): void;
  setEdgesOnTop(onTop: boolean): void;
  setSelectedReaperTracks(tracks: ReaperTrack[]): void;
  setShowGlobalSettings(show: boolean): void;
  setFlowingEdgeIds(ids: Set<string>): void;
  setFlowingNodeIds(ids: Set<string>): void;
  setSelectedNodeIds(ids: SelectedNodeIds): void;
  setModTableClickedRow(row: ModTableClick | null): void;
  setHoveredControlId(id: string | null): void;
  openPatchBrowser(origin?: CanvasPoint | null, mode?: PatchBrowserMode): void;
  closePatchBrowser(): void;
  setGlobalSettings(settings: GlobalSettings): void;
  setGlobalSetting(key: string, value: unknown): void;
  setConnectingSource(id: string | null, type: PageNodeType | null, alreadyConnected?: Set<string>): void;
  setConnectingTarget(id: string | null, type: PageNodeType | null, alreadyConnected?: Set<string>): void;
}

export type AppStore = AppState & AppActions;

export function initialAppState(): AppState {
  return {
    knobs: {},
    macros: {},
    controls: {},
    lfos: {},
    comments: {},
    slots: [],
    activeSlotId: null,
    modTableRows: [],
    showModTable: false,
    showSlotSidebar: true,
    showChat: false,
    edgesOnTop: false,
    showPatchBrowser: false,
    patchBrowserMode: "load",
    patchBrowserOrigin: null,
    patchPreviewImage: null,
    patchPreviewPending: false,
    selectedReaperTracks: [],
    showGlobalSettings: false,
    globalSettings: {},
    flowingEdgeIds: new Set(),
    flowingNodeIds: new Set(),
    selectedNodeIds: { macroIds: [], controlIds: [], knobIds: [] },
    modTableClickedRow: null,
    hoveredControlId: null,
    connectingNodeId: null,
    connectingSourceType: null,
    connectingTargetType: null,
    connectingAlreadyConnected: new Set(),
    documentVersion: 0,
    newCommentId: null,
  };
}

/**
 * The record merged with the partial one; fields given as undefined are
 * removed. The record itself when that changes nothing. Built afresh rather
 * than by deleting fields from a copy: an object that had a field deleted is
 * slower to read, and these records are read by every selector of the page.
 */
export function mergeRecord<T extends object>(record: T, partial: Partial<T>): T {
  const from = record as Record<string, unknown>;
  const given = partial as Record<string, unknown>;
  const changes = Object.entries(given);
  const same = ([key, value]: [string, unknown]) =>
    value === undefined ? !Object.hasOwn(from, key) : Object.hasOwn(from, key) && from[key] === value;
  if (changes.every(same)) return record;
  const merged: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(from)) {
    if (!Object.hasOwn(given, key)) merged[key] = value;
    else if (given[key] !== undefined) merged[key] = given[key];
  }
  for (const [key, value] of changes) if (value !== undefined && !Object.hasOwn(from, key)) merged[key] = value;
  return merged as T;
}

type MapKey = "knobs" | "macros" | "controls" | "lfos";

type Listener = (state: AppStore, previous: AppStore) => void;

// While held, the store's subscribers (every selector of every mounted
// component) are not told of each change: they are told once, when the last
// hold ends, of everything since the first change held back. A message from
// the native side that changes the store in several steps costs the page one
// run of the selectors, not one a step.
let holds = 0;
let heldFrom: AppStore | null = null;
let releaseHeld: () => void = () => {};

const heldNotices =
  (config: StateCreator<AppStore>): StateCreator<AppStore> =>
  (set, get, api) => {
    const listeners = new Set<Listener>();
    const tell = (state: AppStore, previous: AppStore) => {
      for (const listener of listeners) listener(state, previous);
    };
    api.subscribe((state, previous) => {
      if (holds > 0) heldFrom ??= previous;
      else tell(state, previous);
    });
    api.subscribe = (listener) => {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    };
    releaseHeld = () => {
      const from = heldFrom;
      heldFrom = null;
      if (from !== null && from !== get()) tell(get(), from);
    };
    return config(set, get, api);
  };

function endHold() {
  holds -= 1;
  if (holds === 0) releaseHeld();
}

/**
 * Holds the subscribers' notice of the changes made from here until the
 * function returned is called (once; later calls do nothing).
 */
export function holdStoreUpdates(): () => void {
  holds += 1;
  let held = true;
  return () => {
    if (!held) return;
    held = false;
    endHold();
  };
}

/** Runs `work`; the store's subscribers hear of its changes once, when it returns. */
export function withStoreUpdatesHeld<T>(work: () => T): T {
  const release = holdStoreUpdates();
  try {
    return work();
  } finally {
    release();
  }
}

let heldForTask = false;

/**
 * Holds the subscribers' notice of the changes made from here until the
 * current task's microtasks run: the changes that several calls in one task
 * make reach them once.
 */
export function holdStoreUpdatesForTask(): void {
  if (heldForTask) return;
  heldForTask = true;
  holds += 1;
  queueMicrotask(() => {
    heldForTask = false;
    endHold();
  });
}

/** A patch picture the canvas is making, which a save may claim. */
export interface PatchPreviewCapture {
  /**
   * Keeps the capture running to its end for the save that claims it (a new
   * P no longer stops it); resolves with its picture, null when it failed.
   */
  claim(): Promise<string | null>;
}

// The capture whose picture the save dialog waits on: the latest one, while it runs.
let previewCapture: PatchPreviewCapture | null = null;

/** Set by the canvas when a capture starts, cleared when the latest one ends. */
export function setPatchPreviewCapture(capture: PatchPreviewCapture | null): void {
  previewCapture = capture;
}

/**
 * The picture of the capture running now, claimed for a save; null when none
 * runs (the store's `patchPreviewImage` then holds the picture, if any). The
 * claimed picture goes to that save alone, never through the store.
 */
export function claimPatchPreview(): Promise<string | null> | null {
  return previewCapture?.claim() ?? null;
}

export const useAppStore = create<AppStore>()(heldNotices((set) => {
  // Replaces one record of a map when the map holds its id; otherwise keeps
  // the state object itself, which zustand takes as "nothing changed".
  function changeRecord<K extends MapKey>(
    key: K,
    id: string,
    change: (record: AppState[K][string]) => AppState[K][string],
  ) {
    set((state) => {
      const map = state[key] as RecordMap<AppState[K][string]>;
      if (!Object.hasOwn(map, id)) return state;
      return { [key]: { ...map, [id]: change(map[id]) } } as Partial<AppStore>;
    });
  }

  const connecting = (id: string | null, alreadyConnected?: Set<string>) => ({
    connectingNodeId: id,
    connectingAlreadyConnected: alreadyConnected ?? new Set<string>(),
  });

  return {
    ...initialAppState(),
    setKnobs: (knobs) => set({ knobs }),
    setMacros: (macros) => set({ macros }),
    setControls: (controls) => set({ controls }),
    setLfos: (lfos) => set({ lfos }),
    setComments: (comments) => set({ comments }),
    setKnobValue: (id, value, displayValue) =>
      changeRecord("knobs", id, (knob) => (displayValue === undefined ? { ...knob, value } : { ...knob, value, displayValue })),
    setMacroValue: (id, value) => changeRecord("macros", id, (macro) => ({ ...macro, value })),
    updateKnob: (id, partial) => changeRecord("knobs", id, (knob) => mergeRecord(knob, partial)),
    updateMacro: (id, partial) => changeRecord("macros", id, (macro) => mergeRecord(macro, partial)),
    updateControl: (id, partial) => changeRecord("controls", id, (control) => mergeRecord(control, partial)),
    updateLfo: (id, partial) => changeRecord("lfos", id, (lfo) => mergeRecord(lfo, partial)),
    setLfoPresets: (presets) =>
      set((state) => {
        // Records mostly share one bank object: each distinct one is compared once.
        const equal = new Map<unknown, boolean>();
        const same = (held: unknown) => {
          let known = equal.get(held);
          if (known === undefined) equal.set(held, (known = held === presets || sameValue(held, presets)));
          return known;
        };
        let lfos: RecordMap<LfoState> | null = null;
        for (const [id, lfo] of Object.entries(state.lfos))
          if (!same(lfo.presets)) (lfos ??= { ...state.lfos })[id] = mergeRecord(lfo, { presets });
        return lfos ? { lfos } : state;
      }),
    setSlots: (slots) => set({ slots }),
    setActiveSlotId: (activeSlotId) => set({ activeSlotId }),
    updateSlot: (id, partial) =>
      set((state) => {
        if (!state.slots.some((slot) => slot.id === id)) return state;
        return { slots: state.slots.map((slot) => (slot.id === id ? mergeRecord(slot, partial) : slot)) };
      }),
    removeSlot: (id) =>
      set((state) => {
        if (!state.slots.some((slot) => slot.id === id)) return state;
        return { slots: state.slots.filter((slot) => slot.id !== id) };
      }),
    reorderSlots: (ids) =>
      set((state) => {
        const byId = new Map(state.slots.map((slot) => [slot.id, slot]));
        const slots: SlotState[] = [];
        for (const id of ids) {
          const slot = byId.get(id);
          if (slot) {
            slots.push(slot);
            byId.delete(id);
          }
        }
        return { slots };
      }),
    setModTableRows: (modTableRows) => set({ modTableRows }),
    setShowModTable: (showModTable) => set({ showModTable }),
    setShowSlotSidebar: (showSlotSidebar) => set({ showSlotSidebar }),
    setShowChat: (showChat) => set({ showChat }),
    setEdgesOnTop: (edgesOnTop) => set({ edgesOnTop }),
    setSelectedReaperTracks: (selectedReaperTracks) => set({ selectedReaperTracks }),
    setShowGlobalSettings: (showGlobalSettings) => set({ showGlobalSettings }),
    setFlowingEdgeIds: (flowingEdgeIds) => set({ flowingEdgeIds }),
    setFlowingNodeIds: (flowingNodeIds) => set({ flowingNodeIds }),
    setSelectedNodeIds: (selectedNodeIds) => set({ selectedNodeIds }),
    setModTableClickedRow: (modTableClickedRow) => set({ modTableClickedRow }),
    setHoveredControlId: (hoveredControlId) => set({ hoveredControlId }),
    openPatchBrowser: (origin, mode = "load") =>
      set({ showPatchBrowser: true, patchBrowserOrigin: origin ?? null, patchBrowserMode: mode }),
    closePatchBrowser: () => set({ showPatchBrowser: false, patchBrowserOrigin: null, patchPreviewImage: null }),
    setGlobalSettings: (globalSettings) => set({ globalSettings }),
    setGlobalSetting: (key, value) => set((state) => ({ globalSettings: { ...state.globalSettings, [key]: value } })),
    setConnectingSource: (id, type, alreadyConnected) =>
      set({ ...connecting(id, alreadyConnected), connectingSourceType: type }),
    setConnectingTarget: (id, type, alreadyConnected) =>
      set({ ...connecting(id, alreadyConnected), connectingTargetType: type }),
  };
}));
