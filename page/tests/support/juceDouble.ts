/**
 * A double of the native side of the page bridge: `window.__JUCE__` as the
 * plug-in's browser puts it into the page, plus the means to answer the page
 * the way the native side does.
 *
 * Unit tests (Vitest, jsdom): the setup file installs it before every test
 * file's imports and clears it before every test, so the front-end library
 * binds its promise handling to this double's backend. In a test:
 *
 *   import { installJuceDouble, base64Json } from "../../tests/support/juceDouble";
 *   const juce = installJuceDouble();          // the same double, records cleared
 *   render(...);
 *   expect(juce.names()).toEqual(["REACT_READY", ...]);
 *   expect(juce.events("THEME_CHANGED")).toEqual([{ theme: "ocean" }]);
 *   juce.loadState({ nodes: [...], theme: "ocean" });   // as the native export sends it
 *   juce.dispatch("themesLoaded", base64Json(list));      // a window event with a detail
 *   juce.run("window.handleReaperParamChangeBatch('...')"); // any native script text
 *   juce.answer("requestAddComponent", (arg) => result);  // complete native-function calls
 *
 * Browser tests (headless Chromium): `juceDoubleScript()` is the same double as
 * an init script (Playwright's addInitScript); the page then holds it as
 * `window.__juceDouble`, and `page.evaluate` drives it with the same methods.
 *
 * What it records:
 * - `sent`: every page event that left the page ({eventId, payload}), in order,
 *   the payload copied through JSON as the native side would receive it.
 *   Native-function invocations are not in it.
 * - `calls`: every native-function invocation ({name, params, resultId, done}).
 *   A call completes when a handler was given with `answer` (its result, or the
 *   value its promise resolves to) or through `complete`; otherwise it stays
 *   pending, as "requestAddComponent" and "componentAdded" do in the plug-in.
 *
 * `createJuceDouble` must stay self-contained (no imports, no names from this
 * module): its source text is what the browser tests inject.
 */

export type SentEvent = { eventId: string; payload: unknown };
export type NativeCall = { name: string; params: unknown[]; resultId: unknown; done: boolean };
export type NativeHandler = (...params: unknown[]) => unknown;

export interface JuceDoubleOptions {
  /** Names the native side registers as native functions. */
  functions?: string[];
}

export interface JuceDouble {
  readonly sent: SentEvent[];
  readonly calls: NativeCall[];
  /** Event ids of `sent`, in order. */
  names(): string[];
  /** Payloads of the page events with this id, in order. */
  events(eventId: string): unknown[];
  /** Calls `fn` with every page event as it arrives (to answer at once, as the native side does). */
  listen(fn: (event: SentEvent) => void): void;
  /** Completes every present and future call of `name` with what `handler` returns. */
  answer(name: string, handler: NativeHandler): void;
  /** Completes one pending call. */
  complete(call: NativeCall, result: unknown): void;
  /** A native event to the backend's listeners (as emitEventIfBrowserIsVisible). */
  emitByBackend(eventId: string, payload: unknown): void;
  /** A window event as the native scripts dispatch it; no detail when undefined. */
  dispatch(name: string, detail?: unknown): void;
  /** Runs script text in the page as the native side does; errors are thrown. */
  run(script: string): unknown;
  /** Calls a window function with one text argument: "window.f && window.f('…')". */
  callWindowFunction(name: string, text: string, guarded?: boolean): unknown;
  /** Sends an editor state document through loadParsedState as the export does. */
  loadState(document: unknown): unknown;
  /** Base64 of the UTF-8 bytes of the value's JSON text. */
  base64Json(value: unknown): string;
  /** Clears the records, the answers and the registered function names. */
  reset(options?: JuceDoubleOptions): void;
  /** Removes window.__JUCE__; installing again puts the same object back. */
  uninstall(): void;
  /** Puts window.__JUCE__ back (after uninstall or after a test deleted it). */
  reattach(): void;
}

type Listener = (payload: unknown) => void;
type BackendLike = {
  addEventListener(eventId: string, fn: Listener): unknown;
  removeEventListener(handle: unknown): void;
  emitEvent(eventId: string, payload: unknown): void;
  emitByBackend(eventId: string, json: string): void;
};

export function createJuceDouble(win: Window & typeof globalThis, options?: JuceDoubleOptions): JuceDouble {
  const host = win as unknown as { __JUCE__?: Record<string, unknown>; __juceDouble?: JuceDouble };
  if (host.__juceDouble) {
    host.__juceDouble.reattach();
    host.__juceDouble.reset(options);
    return host.__juceDouble;
  }

  const sent: SentEvent[] = [];
  const calls: NativeCall[] = [];
  let handlers = new Map<string, NativeHandler>();
  let listeners: ((event: SentEvent) => void)[] = [];

  // The library's backend when it already set one up, so listeners it holds
  // (its promise handling) keep working; otherwise one with its interface.
  const existing = host.__JUCE__ ?? {};
  let backend = existing.backend as BackendLike | undefined;
  if (!backend) {
    const backendListeners = new Map<string, Map<number, Listener>>();
    let nextId = 0;
    backend = {
      addEventListener(eventId, fn) {
        if (!backendListeners.has(eventId)) backendListeners.set(eventId, new Map());
        const id = nextId++;
        backendListeners.get(eventId)!.set(id, fn);
        return [eventId, id];
      },
      removeEventListener(handle) {
        const [eventId, id] = handle as [string, number];
        backendListeners.get(eventId)?.delete(id);
      },
      emitEvent() {},
      emitByBackend(eventId, json) {
        const payload = JSON.parse(json);
        for (const fn of [...(backendListeners.get(eventId)?.values() ?? [])]) fn(payload);
      },
    };
  }

  const juce: Record<string, unknown> = existing;
  const initialisationData = (functions: string[]) => ({
    __juce__platform: [],
    __juce__functions: functions,
    __juce__registeredGlobalEventIds: [],
    __juce__sliders: [],
    __juce__toggles: [],
    __juce__comboBoxes: [],
  });

  const completeCall = (call: NativeCall, result: unknown) => {
    if (call.done) return;
    call.done = true;
    backend!.emitByBackend("__juce__complete", JSON.stringify({ promiseId: call.resultId, result }));
  };

  const answerCall = (call: NativeCall) => {
    const handler = handlers.get(call.name);
    if (!handler || call.done) return;
    Promise.resolve(handler(...call.params)).then((result) => completeCall(call, result));
  };

  const receive = (eventId: string, payload: unknown) => {
    // What the native side gets is the JSON text of the payload.
    const text = JSON.stringify(payload === undefined ? null : payload);
    const copy = JSON.parse(text);
    if (eventId === "__juce__invoke") {
      const call: NativeCall = { name: copy.name, params: copy.params ?? [], resultId: copy.resultId, done: false };
      calls.push(call);
      answerCall(call);
      return;
    }
    const event = { eventId, payload: copy };
    sent.push(event);
    for (const fn of listeners) fn(event);
  };

  backend.emitEvent = receive;
  juce.backend = backend;
  juce.postMessage = (message: string) => {
    const { eventId, payload } = JSON.parse(message);
    receive(eventId, payload);
  };
  juce.initialisationData = initialisationData(options?.functions ?? []);
  host.__JUCE__ = juce;

  const quote = (text: string) =>
    "'" +
    text
      .replace(/\\/g, "\\\\")
      .replace(/'/g, "\\'")
      .replace(/\n/g, "\\n")
      .replace(/\r/g, "\\r")
      .replace(/\u2028/g, "\\u2028")
      .replace(/\u2029/g, "\\u2029") +
    "'";

  const base64Json = (value: unknown) => {
    const bytes = new TextEncoder().encode(JSON.stringify(value));
    let binary = "";
    for (const byte of bytes) binary += String.fromCharCode(byte);
    return win.btoa(binary);
  };

  const run = (script: string) => new win.Function(script)();

  const double: JuceDouble = {
    sent,
    calls,
    names: () => sent.map((e) => e.eventId),
    events: (eventId) => sent.filter((e) => e.eventId === eventId).map((e) => e.payload),
    listen(fn) {
      listeners.push(fn);
    },
    answer(name, handler) {
      handlers.set(name, handler);
      calls.filter((c) => c.name === name).forEach(answerCall);
    },
    complete: completeCall,
    emitByBackend: (eventId, payload) => backend!.emitByBackend(eventId, JSON.stringify(payload)),
    dispatch(name, detail) {
      win.dispatchEvent(detail === undefined ? new win.CustomEvent(name) : new win.CustomEvent(name, { detail }));
    },
    run,
    callWindowFunction(name, text, guarded = true) {
      const call = `window.${name}(${quote(text)})`;
      return run(guarded ? `window.${name} && ${call}` : call);
    },
    loadState(document) {
      const handOff = JSON.stringify({ source: "parseReact", dataBase64: base64Json(document) });
      return double.callWindowFunction("loadParsedState", handOff);
    },
    base64Json,
    reset(next) {
      sent.length = 0;
      calls.length = 0;
      handlers = new Map();
      listeners = [];
      juce.initialisationData = initialisationData(next?.functions ?? []);
    },
    uninstall() {
      delete host.__JUCE__;
    },
    reattach() {
      host.__JUCE__ = juce;
      backend!.emitEvent = receive;
    },
  };
  host.__juceDouble = double;
  return double;
}

/** The double in this window (jsdom in unit tests), installed or re-attached and cleared. */
export function installJuceDouble(options?: JuceDoubleOptions): JuceDouble {
  return createJuceDouble(window as Window & typeof globalThis, options);
}

/** Base64 of the UTF-8 bytes of the value's JSON text, as native messages carry it. */
export function base64Json(value: unknown): string {
  const bytes = new TextEncoder().encode(JSON.stringify(value));
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

/** The double as an init script for a browser page; it lives there as window.__juceDouble. */
export function juceDoubleScript(options?: JuceDoubleOptions): string {
  return `(${createJuceDouble.toString()})(window, ${JSON.stringify(options ?? {})});`;
}
