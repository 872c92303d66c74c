import { beforeAll, beforeEach, describe, expect, it } from "vitest";

// The messages the native bridge parses and answers come from the front-end
// library; these cases pin their shape, with the library's own backend on a
// bare bridge object in place of the test double.
const posted: string[] = [];
type JuceGlobal = {
  postMessage: (message: string) => void;
  initialisationData: Record<string, string[]>;
  backend: { emitByBackend: (eventId: string, json: string) => void };
};
let juce: JuceGlobal;
let callNative: (name: string, ...args: unknown[]) => Promise<unknown>;
let sendToJuce: (name: string, payload: unknown) => void;

beforeAll(async () => {
  delete (window as { __JUCE__?: unknown }).__JUCE__;
  (window as unknown as { __JUCE__: Partial<JuceGlobal> }).__JUCE__ = {
    postMessage: (message: string) => posted.push(message),
    initialisationData: {
      __juce__platform: [],
      __juce__functions: ["echo"],
      __juce__registeredGlobalEventIds: [],
      __juce__sliders: [],
      __juce__toggles: [],
      __juce__comboBoxes: [],
    },
  };
  ({ callNative } = await import("./nativeFunctions"));
  ({ sendToJuce } = await import("./sendToJuce"));
  juce = (window as unknown as { __JUCE__: JuceGlobal }).__JUCE__;
});

beforeEach(() => {
  (window as unknown as { __JUCE__: JuceGlobal }).__JUCE__ = juce;
});

describe("page protocol through the front-end library", () => {
  it("posts an event as JSON text of eventId and payload", () => {
    posted.length = 0;
    sendToJuce("REACT_READY", {});
    expect(posted.map((m) => JSON.parse(m))).toEqual([{ eventId: "REACT_READY", payload: {} }]);
  });

  it("invokes a native function and resolves with the completion's result", async () => {
    posted.length = 0;
    const first = callNative("echo", 1, "two");
    const second = callNative("echo", { three: 3 });
    const [a, b] = posted.map((m) => JSON.parse(m));
    expect(a).toEqual({ eventId: "__juce__invoke", payload: { name: "echo", params: [1, "two"], resultId: a.payload.resultId } });
    expect(b.payload.resultId).not.toBe(a.payload.resultId);

    // Answers may come in any order; each resolves its own promise.
    juce.backend.emitByBackend("__juce__complete", JSON.stringify({ promiseId: b.payload.resultId, result: "B" }));
    juce.backend.emitByBackend("__juce__complete", JSON.stringify({ promiseId: a.payload.resultId, result: [1, "two"] }));
    await expect(first).resolves.toEqual([1, "two"]);
    await expect(second).resolves.toBe("B");
  });
});
