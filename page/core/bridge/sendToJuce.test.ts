import { afterEach, describe, expect, it, vi } from "vitest";
import { sendToJuce } from "./sendToJuce";
import { installJuceDouble } from "../../tests/support/juceDouble";

afterEach(() => {
  vi.restoreAllMocks();
});

describe("sendToJuce", () => {
  it("emits the event and payload through the backend object", () => {
    const juce = installJuceDouble();
    sendToJuce("NODE_POSITION_CHANGED", { id: "macro-1", x: 10 });
    expect(juce.sent).toEqual([{ eventId: "NODE_POSITION_CHANGED", payload: { id: "macro-1", x: 10 } }]);
  });

  it("only warns when there is no native side", () => {
    installJuceDouble().uninstall();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    sendToJuce("REFRESH", {});
    expect(warn).toHaveBeenCalledExactlyOnceWith("[Mock JUCE] Emitting 'REFRESH':", {});
  });
});
