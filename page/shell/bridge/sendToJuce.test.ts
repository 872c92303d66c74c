import { afterEach, describe, expect, it, vi } from "vitest";
import { sendToJuce } from "./sendToJuce";

type JuceWindow = { __JUCE__?: unknown };

afterEach(() => {
  delete (window as JuceWindow).__JUCE__;
  vi.restoreAllMocks();
});

describe("sendToJuce", () => {
  it("emits the event and payload through the backend object", () => {
    const emitEvent = vi.fn();
    (window as JuceWindow).__JUCE__ = { backend: { emitEvent } };
    sendToJuce("NODE_POSITION_CHANGED", { id: "macro-1", x: 10 });
    expect(emitEvent).toHaveBeenCalledExactlyOnceWith("NODE_POSITION_CHANGED", { id: "macro-1", x: 10 });
  });

  it("only warns when there is no native side", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    sendToJuce("REFRESH", {});
    expect(warn).toHaveBeenCalledExactlyOnceWith("[Mock JUCE] Emitting 'REFRESH':", {});
  });
});
