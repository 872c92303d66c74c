import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { settled } from "./harness";
import { pageSession } from "./staticPage";
import { FACTORY_THEMES } from "../../library/themes/factoryThemes";

// The theme editor panel in the built page, opened through the test build's
// hook (no control of the page opens it), with the bridge double answering
// "themeEditorAction" as the native theme editor does.

declare global {
  interface Window {
    __themeNative: { themes: Map<string, unknown> };
  }
}

const session = pageSession();
let page: Page;
const shots = process.env.FERRULO_SCREENSHOT_DIR;

const USER_THEME = {
  id: "night-ride",
  label: "Night Ride",
  color: "#7c3aed",
  factory: false,
  variables: { ...FACTORY_THEMES.find((t) => t.id === "dracula")!.variables },
};

/** The page with the panel open on the theme; the double keeps a working copy and an undo history. */
async function openEditor(themeId: string): Promise<Page> {
  page = await session.open({ functions: ["themeEditorAction"] });
  await page.evaluate(
    ([records, doc]) => {
      const double = window.__juceDouble;
      type Theme = { id: string; label: string; color: string; factory?: boolean; variables: Record<string, string> };
      const themes = new Map<string, Theme>(records.map((r) => [r.id, structuredClone(r) as Theme]));
      let working: Theme | null = null;
      let undo: Theme[] = [];
      let redo: Theme[] = [];
      const state = (withTheme: boolean) => ({
        ...(withTheme ? { themeJson: JSON.stringify(working, null, 2) } : {}),
        canUndo: undo.length > 0,
        canRedo: redo.length > 0,
      });
      window.__themeNative = { themes };
      double.answer("themeEditorAction", (arg) => {
        const request = arg as Record<string, string>;
        switch (request.action) {
          case "selectTheme": {
            const record = themes.get(request.themeId);
            if (!record) return undefined;
            working = structuredClone(record);
            undo = [];
            redo = [];
            return state(true);
          }
          case "editVariable":
            undo.push(structuredClone(working!));
            redo = [];
            if (request.key === "color" || request.key === "label") working![request.key] = request.value;
            else working!.variables[request.key] = request.value;
            return state(false);
          case "undo":
          case "redo": {
            const [from, to] = request.action === "undo" ? [undo, redo] : [redo, undo];
            if (from.length > 0) {
              to.push(working!);
              working = from.pop()!;
            }
            return state(true);
          }
          case "save":
            if (working!.factory === true) return { success: false, error: "Can't override factory presets" };
            themes.set(working!.id, structuredClone(working!));
            return { success: true };
          case "saveAs": {
            const existing = themes.get(request.newId);
            if (existing)
              return { success: false, error: existing.factory ? "Can't override factory presets" : "Theme ID already exists" };
            const record = { ...structuredClone(working!), id: request.newId, label: request.newLabel, factory: false };
            themes.set(record.id, record);
            working = structuredClone(record);
            undo = [];
            redo = [];
            return { success: true, newThemeId: record.id };
          }
        }
        return undefined;
      });
      double.run(`window.dispatchEvent(new CustomEvent('themesLoaded', { detail: '${double.base64Json(records)}' }));`);
      double.loadState(doc);
    },
    [
      [...FACTORY_THEMES.map((t) => ({ ...t, factory: true })), USER_THEME],
      {
        nodes: [
          {
            id: "macro-1",
            type: "macro",
            position: { x: 500, y: 150 },
            style: { "--node-theme": themeId },
            data: { label: "Sweep", theme: themeId },
            className: `theme-${themeId}`,
          },
        ],
        theme: themeId,
        showSlotTable: false,
      },
    ] as const,
  );
  await page.evaluate((id) => window.__ferruloThemeEditor.open(id), themeId);
  await page.locator(".theme-editor-row[data-variable='--bg-app'] .theme-editor-text").waitFor();
  await page.waitForFunction(() => window.__juceDouble.calls.every((c) => c.done));
  await settled(page, ".slot-sidebar");
  return page;
}

type Request = { action: string; [key: string]: unknown };
/** Every request the panel made, in order, "selectTheme" left out. */
const requests = () =>
  page.evaluate(() =>
    window.__juceDouble.calls
      .filter((c) => c.name === "themeEditorAction")
      .map((c) => c.params[0] as Request)
      .filter((r) => r.action !== "selectTheme"),
  );
const field = (name: string) => page.locator(`.theme-editor-row[data-variable='${name}'] .theme-editor-text`);
const picker = (name: string) => page.locator(`.theme-editor-row[data-variable='${name}'] .theme-editor-picker`);
const panel = () => page.locator(".theme-editor-panel");
const button = (title: string) => panel().getByTitle(title, { exact: true });
const settle = () => page.evaluate(() => new Promise((r) => setTimeout(r, 500)));

/**
 * Types each field's values into it one after the other, all within one task,
 * as a burst of edits, and presses the key (if any) right after; the number of
 * edits the panel had sent to the native side by then.
 */
type Press = { key: string; ctrlKey?: boolean; shiftKey?: boolean };
function burst(edits: [variable: string, values: string[]][], key?: Press): Promise<number> {
  type Args = { list: [string, string[]][]; press: Press | null };
  return page.evaluate(({ list, press }: Args) => {
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    for (const [variable, texts] of list) {
      const input = document.querySelector<HTMLInputElement>(`.theme-editor-row[data-variable='${variable}'] .theme-editor-text`)!;
      for (const text of texts) {
        setValue.call(input, text);
        input.dispatchEvent(new Event("input", { bubbles: true }));
      }
    }
    if (press) (document.activeElement ?? document.body).dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...press }));
    return window.__juceDouble.calls.filter((c) => (c.params[0] as { action: string }).action === "editVariable").length;
  }, { list: edits, press: key ?? null });
}

describe("the theme editor panel", () => {
  it("shows a factory theme with Save held back, and previews edits live before sending one per burst", async () => {
    await openEditor("ocean");
    await expect.poll(() => page.locator(".theme-editor-label").textContent()).toBe("Ocean");
    await expect.poll(() => page.locator(".theme-editor-badge").textContent()).toBe("FACTORY");
    await expect.poll(() => button("Can't override factory presets — use Save As").isDisabled()).toBe(true);
    await expect.poll(() => button("Undo (Ctrl+Z)").isDisabled()).toBe(true);
    await expect.poll(() => field("--bg-app").inputValue()).toBe(FACTORY_THEMES.find((t) => t.id === "ocean")!.variables["--bg-app"]);
    // Structural variables are no colours: a text field only.
    await expect.poll(() => picker("--node-border-width").count()).toBe(0);
    if (shots) await page.screenshot({ path: `${shots}/theme-editor.png` });

    // At once on the page, before anything reached the native side.
    expect(await burst([["--node-border", ["#ff0000", "#ff8800", "#00ff00"]], ["--bg-app", ["#102030"]]])).toBe(0);
    const border = () => page.evaluate(() => getComputedStyle(document.querySelector(".react-flow__node")!).borderTopColor);
    await expect.poll(() => border()).toBe("rgb(0, 255, 0)");
    await page.waitForFunction(() => window.__juceDouble.calls.length >= 3);
    await settle();
    await expect.poll(() => requests()).toEqual([
      { action: "editVariable", key: "--node-border", value: "#00ff00" },
      { action: "editVariable", key: "--bg-app", value: "#102030" },
    ]);
    await expect.poll(() => button("Undo (Ctrl+Z)").isEnabled()).toBe(true);

    // Closing takes the preview away; the stored rule is back.
    await button("Close (Esc)").click();
    await page.locator(".theme-editor-panel").waitFor({ state: "detached" });
    await expect.poll(() => page.evaluate(() => document.getElementById("theme-editor-live"))).toBeNull();
    await expect.poll(() => border()).not.toBe("rgb(0, 255, 0)");
  });

  it("sends held edits before undo, redo and save, and takes the keys before the graph does", async () => {
    await openEditor("night-ride");
    // Undo at once: the held edit goes first.
    await burst([["--text-main", ["#abcdef"]]], { key: "z", ctrlKey: true });
    await page.waitForFunction(() => window.__juceDouble.calls.filter((c) => c.done).length >= 3);
    await expect.poll(() => field("--text-main").inputValue()).toBe(USER_THEME.variables["--text-main"]);

    await page.keyboard.press("Control+Shift+z");
    await expect.poll(() => field("--text-main").inputValue()).toBe("#abcdef");

    await picker("--panel-bg").fill("#224466");
    await burst([["--node-shadow-glow", ["rgba(1, 2, 3, .5)"]]]);
    await page.locator(".theme-editor-selector-row .theme-editor-text").fill("#123456");
    await button("Save").click();
    await expect.poll(() => button("Save").isDisabled()).toBe(true);

    await expect.poll(() => requests()).toEqual([
      { action: "editVariable", key: "--text-main", value: "#abcdef" },
      { action: "undo" },
      { action: "redo" },
      { action: "editVariable", key: "--panel-bg", value: "#224466" },
      { action: "editVariable", key: "--node-shadow-glow", value: "rgba(1, 2, 3, .5)" },
      { action: "editVariable", key: "color", value: "#123456" },
      { action: "save" },
    ]);
    expect(await session.events("REQUEST_UNDO")).toEqual([]);
    expect(await session.events("REQUEST_REDO")).toEqual([]);
    const saved = await page.evaluate(() => window.__themeNative.themes.get("night-ride"));
    expect(saved).toMatchObject({ color: "#123456", variables: { "--panel-bg": "#224466", "--text-main": "#abcdef" } });
  });

  it("replaces an rgba value by an opaque one when a colour is picked", async () => {
    await openEditor("ocean");
    const glow = FACTORY_THEMES.find((t) => t.id === "ocean")!.variables["--node-shadow-glow"];
    expect(glow.startsWith("rgba(")).toBe(true);
    await expect.poll(() => picker("--node-shadow-glow").inputValue()).toMatch(/^#[0-9a-f]{6}$/);
    await picker("--node-shadow-glow").fill("#00aaff");
    await expect.poll(() => field("--node-shadow-glow").inputValue()).toBe("#00aaff");
  });

  it("saves a factory theme as a new one under the name's id, then edits that; a taken name keeps the dialog", async () => {
    await openEditor("ocean");
    const alerts: string[] = [];
    page.on("dialog", (dialog) => {
      alerts.push(dialog.message());
      void dialog.dismiss();
    });

    await button("Save As New Theme").click();
    const name = page.getByPlaceholder("Theme name...");
    await expect.poll(() => name.evaluate((input) => document.activeElement === input)).toBe(true);
    await expect.poll(() => button("Save As New Theme").count()).toBe(1);
    await expect.poll(() => panel().getByRole("button", { name: "Create" }).isDisabled()).toBe(true);
    if (shots) await page.locator(".theme-editor-panel").screenshot({ path: `${shots}/theme-editor-save-as.png` });
    // Escape here closes the dialog only.
    await name.press("Escape");
    await page.locator(".theme-editor-dialog").waitFor({ state: "detached" });
    await expect.poll(() => page.locator(".theme-editor-panel").count()).toBe(1);

    await button("Save As New Theme").click();
    await name.fill("Night Ride");
    await name.press("Enter");
    await expect.poll(() => alerts).toEqual(["Theme ID already exists"]);
    await expect.poll(() => page.locator(".theme-editor-dialog").count()).toBe(1);

    await burst([["--edge-stroke", ["#ffee00"]]]);
    await name.fill("My Dark Theme 2!");
    await panel().getByRole("button", { name: "Create" }).click();
    await page.locator(".theme-editor-dialog").waitFor({ state: "detached" });
    await expect.poll(() => page.locator(".theme-editor-label").textContent()).toBe("My Dark Theme 2!");
    await expect.poll(() => page.locator(".theme-editor-badge").count()).toBe(0);

    const sent = await requests();
    expect(sent.slice(-2)).toEqual([
      { action: "editVariable", key: "--edge-stroke", value: "#ffee00" },
      { action: "saveAs", newId: "my-dark-theme-2", newLabel: "My Dark Theme 2!" },
    ]);
    await expect.poll(() => field("--edge-stroke").inputValue()).toBe("#ffee00");
    // The new theme is the one edited now, and Save works on it once there is something to save.
    await burst([["--bg-app", ["#000000"]]]);
    await button("Save").click();
    await expect.poll(async () => (await requests()).at(-1)).toEqual({ action: "save" });
    const stored = await page.evaluate(() => window.__themeNative.themes.get("my-dark-theme-2"));
    expect(stored).toMatchObject({ factory: false, variables: { "--bg-app": "#000000", "--edge-stroke": "#ffee00" } });
    expect(alerts).toEqual(["Theme ID already exists"]);

    await page.keyboard.press("Escape");
    await page.locator(".theme-editor-panel").waitFor({ state: "detached" });
  });
});
