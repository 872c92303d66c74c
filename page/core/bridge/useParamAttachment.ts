// Binds one widget to one store field, store[slice][paramId][paramKey], and to
// the page event that carries its edits to the native side, with the gesture
// events around a drag. See AttachmentTracker for the echo rules.
import { useCallback, useEffect, useReducer, useRef, useState } from "react";
import { sendToJuce } from "./sendToJuce";
import { AttachmentTracker, DEFAULT_EPSILON, type AttachmentValue, type AttachmentValueType } from "./paramAttachment";
import { useAppStore, type AppStore } from "../store/useAppStore";

export type AttachmentSlice = "knobs" | "macros" | "controls" | "lfos";

export interface ParamAttachmentOptions<V extends AttachmentValue = number> {
  paramId: string;
  paramKey: string;
  /** The page event sent on every change. */
  juceEvent: string;
  jucePayload: (value: V) => unknown;
  slice?: AttachmentSlice;
  skipTouch?: boolean;
  skipFacingValue?: boolean;
  valueType?: AttachmentValueType;
  /** Numbers only; strings and booleans compare exactly. */
  epsilon?: number;
  touchStartEvent?: string;
  touchEndEvent?: string;
  touchPayload?: unknown;
  /** Numbers only: a second field read as the target value. */
  targetKey?: string;
  /** Logs the widget's changes under this tag. */
  debugTag?: string;
}

export interface ParamAttachment<V extends AttachmentValue = number> {
  value: V;
  targetValue: V;
  setValue: (value: V) => void;
  beginTouch: () => void;
  endTouch: () => void;
  isTouching: boolean;
}

const EMPTY: Record<AttachmentValueType, AttachmentValue> = { number: 0, string: "", boolean: false };

const UPDATERS = {
  knobs: "updateKnob",
  macros: "updateMacro",
  controls: "updateControl",
  lfos: "updateLfo",
} as const;

function readField(store: AppStore, slice: AttachmentSlice, id: string, key: string): unknown {
  const map = store[slice] as Record<string, Record<string, unknown>>;
  return Object.hasOwn(map, id) ? map[id][key] : undefined;
}

export function useParamAttachment<V extends AttachmentValue = number>(
  options: ParamAttachmentOptions<V>,
): ParamAttachment<V> {
  const {
    paramId,
    paramKey,
    slice = "knobs",
    valueType = "number",
    skipFacingValue = false,
    targetKey,
  } = options;
  const epsilon = options.epsilon ?? DEFAULT_EPSILON;
  const empty = EMPTY[valueType] as V;

  const stored = useAppStore((store) => readField(store, slice, paramId, paramKey)) as V | undefined;
  const storeValue = stored ?? empty;
  const storedTarget = useAppStore((store) =>
    targetKey !== undefined && valueType === "number" ? readField(store, slice, paramId, targetKey) : undefined,
  ) as V | undefined;

  const tracker = useRef<AttachmentTracker | null>(null);
  if (tracker.current === null) tracker.current = new AttachmentTracker(valueType, epsilon);
  const [isTouching, setTouching] = useState(false);
  const [, rerender] = useReducer((n: number) => n + 1, 0);

  // The latest options, for the callbacks below to stay stable.
  const latest = useRef(options);
  latest.current = options;

  useEffect(() => {
    const { first } = tracker.current!.observe(storeValue);
    if (first && !skipFacingValue) sendToJuce("REQUEST_FACING_VALUE", { paramId });
    // Only a change of the store value counts as a new value.
  }, [storeValue]);

  const setValue = useCallback((value: V) => {
    const current = latest.current;
    const sliceName = current.slice ?? "knobs";
    tracker.current!.set(value);
    if (current.debugTag) console.debug(`[${current.debugTag}]`, current.paramId, current.paramKey, value);
    const update = useAppStore.getState()[UPDATERS[sliceName]] as (id: string, partial: object) => void;
    update(current.paramId, { [current.paramKey]: value });
    sendToJuce(current.juceEvent, current.jucePayload(value));
    rerender();
  }, []);

  const touchEvent = useCallback((name: string) => {
    const current = latest.current;
    sendToJuce(name, current.touchPayload ?? current.jucePayload(0 as V));
  }, []);

  const beginTouch = useCallback(() => {
    const current = latest.current;
    if (!tracker.current!.gestures(current.skipTouch ?? false)) return;
    tracker.current!.begin();
    setTouching(true);
    touchEvent(current.touchStartEvent ?? "PARAM_EDIT_STARTED");
  }, [touchEvent]);

  const endTouch = useCallback(() => {
    const current = latest.current;
    if (!tracker.current!.gestures(current.skipTouch ?? false)) return;
    tracker.current!.end();
    setTouching(false);
    touchEvent(current.touchEndEvent ?? "PARAM_EDIT_ENDED");
  }, [touchEvent]);

  const value = tracker.current.shown(storeValue) as V;
  const targetValue = targetKey !== undefined && valueType === "number" ? ((storedTarget ?? 0) as V) : value;
  return { value, targetValue, setValue, beginTouch, endTouch, isTouching };
}
