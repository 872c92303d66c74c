import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ThemeEditorV3Component, LIVE_STYLE_ID } from "./ThemeEditorV3Component";
import { installJuceDouble, type JuceDouble } from "../../tests/support/juceDouble";
import { click, render } from "../../tests/support/render";

// What the panel does with the native side's failures; its edits, keys and
// saving are driven in the browser tests (tests/browser/themeEditor.test.ts).

let juce: JuceDouble;
const THEME = { id: "mine", label: "Mine", color: "#123456", factory: null, variables: { "--bg-app": "#010203" } };

beforeEach(() => {
  juce = installJuceDouble({ functions: ["themeEditorAction"] });
});
afterEach(() => vi.restoreAllMocks());

/** Lets the double's answers and the panel's updates through. */
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 10)));
const actions = () => juce.calls.map((c) => (c.params[0] as { action: string }).action);
const text = (selector: string) => document.querySelector(selector)?.textContent;
const saveButton = () => document.querySelector<HTMLButtonElement>('.theme-editor-panel [title="Save"]')!;

function typeInto(input: HTMLInputElement, value: string) {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("the theme editor panel against a failing native side", () => {
  it("stays as it was when the theme cannot be loaded", async () => {
    juce.answer("themeEditorAction", () => undefined);
    render(<ThemeEditorV3Component themeId="gone" onClose={() => {}} />);
    await settle();
    expect(actions()).toEqual(["selectTheme"]);
    expect(text(".theme-editor-label")).toBe("");
    expect(document.querySelector<HTMLInputElement>('[data-variable="--bg-app"] .theme-editor-text')!.value).toBe("#888888");
    expect(document.getElementById(LIVE_STYLE_ID)?.textContent).toContain('[data-theme="gone"]');
  });

  it("keeps unsaved edits marked when a save fails, and shows the native error text only when there is one", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    let saveResult: unknown = { success: false };
    juce.answer("themeEditorAction", (request) => {
      const action = (request as { action: string }).action;
      if (action === "selectTheme") return { themeJson: JSON.stringify(THEME), canUndo: false, canRedo: false };
      if (action === "save") return saveResult;
      return { canUndo: true, canRedo: false };
    });
    const { unmount } = render(<ThemeEditorV3Component themeId="mine" onClose={() => {}} />);
    await settle();
    // "factory": null is no factory theme.
    expect([text(".theme-editor-label"), document.querySelector(".theme-editor-badge")]).toEqual(["Mine", null]);
    expect(saveButton().disabled).toBe(true);

    typeInto(document.querySelector('[data-variable="--bg-app"] .theme-editor-text')!, "#0a0b0c");
    expect(saveButton().disabled).toBe(false);
    click(saveButton());
    await settle();
    expect(actions()).toEqual(["selectTheme", "editVariable", "save"]);
    expect(alert).not.toHaveBeenCalled();
    expect(saveButton().disabled).toBe(false);

    saveResult = { success: false, error: "disk full" };
    click(saveButton());
    await settle();
    expect(alert.mock.calls).toEqual([["disk full"]]);
    expect(saveButton().disabled).toBe(false);

    saveResult = { success: true };
    click(saveButton());
    await settle();
    expect(saveButton().disabled).toBe(true);

    unmount();
    expect(document.getElementById(LIVE_STYLE_ID)).toBeNull();
  });
});
