import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { framesDrawn, settled } from "./harness";
import { pageSession } from "./staticPage";
import { FACTORY_THEMES } from "../../library/themes/factoryThemes";

// The slot list in the built page, with the bridge double as the native side.

const session = pageSession();
let page: Page;
const shots = process.env.FERRULO_SCREENSHOT_DIR;

const slot = (id: string, name: string, theme: string, alwaysVisible = false) => ({
  id,
  name,
  zoom: 1,
  panX: 0,
  panY: 0,
  automation: "Read",
  automationBypassed: false,
  alwaysVisible,
  theme,
});

const SLOTS = [slot("slot-a", "Drums", "ruby"), slot("slot-b", "Bass", "ocean", true), slot("slot-c", "Lead Synth Layer", "forest")];

const node = (id: string, slotId: string, x: number) => ({
  id,
  type: "macro",
  position: { x, y: 120 },
  data: { label: id, slotId },
  className: "theme-cyberpunk",
});

const DOCUMENT = {
  nodes: [node("macro-a", "slot-a", 320), node("macro-b", "slot-b", 520), node("macro-c", "slot-c", 720)],
  edges: [],
  modTableRows: [],
  theme: "cyberpunk",
  selectedSlotId: "slot-b",
  slots: SLOTS,
  viewport: { zoom: 1.5, x: 40, y: 30 },
  showSlotTable: true,
};

async function openSlots(document: object = DOCUMENT): Promise<Page> {
  page = await session.open();
  await page.evaluate(
    ([themes, doc]) => {
      const double = window.__juceDouble;
      double.run(`window.dispatchEvent(new CustomEvent('themesLoaded', { detail: '${double.base64Json(themes)}' }));`);
      double.loadState(doc);
    },
    [FACTORY_THEMES, document] as const,
  );
  await page.locator(".slot-row").first().waitFor();
  await settled(page, ".slot-sidebar");
  return page;
}

const row = (name: string) => page.locator(".slot-row", { hasText: name });
const rowNames = () => page.locator(".slot-name").allTextContents();
const store = <T>(pick: (state: ReturnType<Window["__ferruloStore"]["getState"]>) => T) =>
  page.evaluate(`(${pick.toString()})(window.__ferruloStore.getState())`) as Promise<T>;
const canvasIds = () =>
  page.evaluate(() => [...document.querySelectorAll(".react-flow__node")].map((n) => n.getAttribute("data-id")));

describe("the slot list", () => {
  it("takes a document's slots and view, and a click selects a slot at once with the view being left", async () => {
    await openSlots();
    await expect.poll(() => rowNames()).toEqual(["Drums", "Bass", "Lead Synth Layer"]);
    await expect.poll(() => row("Bass").getAttribute("class")).toContain("active");
    // The document's view reaches the canvas two frames later, unreported.
    await page.waitForFunction(() => document.querySelector(".react-flow__viewport")?.getAttribute("style")?.includes("scale(1.5)"));
    await expect.poll(() => canvasIds()).toEqual(["macro-b"]);
    await framesDrawn(page);
    expect(await session.events("VIEWPORT_CHANGED")).toEqual([]);
    if (shots) await page.screenshot({ path: `${shots}/slots-sidebar.png` });

    await row("Lead Synth Layer").locator(".slot-name").click();
    await expect.poll(() => session.events("SLOT_SELECTED")).toEqual([{ slotId: "slot-c", viewport: { x: 40, y: 30, zoom: 1.5 } }]);
    await expect.poll(() => store((s) => s.activeSlotId)).toBe("slot-c");
    await expect.poll(() => canvasIds()).toEqual(["macro-c"]);

    // A document without slots leaves the list as it was.
    await page.evaluate(() => window.__juceDouble.loadState({ nodes: [], showSlotTable: true }));
    await expect.poll(() => canvasIds()).toEqual([]);
    expect(await rowNames()).toEqual(["Drums", "Bass", "Lead Synth Layer"]);
    expect(await store((s) => s.activeSlotId)).toBe("slot-c");
  });

  it("sends each row button's event, and their clicks select no slot", async () => {
    await openSlots();
    await row("Drums").getByTitle("Show Track").click();
    await row("Bass").getByTitle("Show Track").click();
    await row("Drums").getByTitle("Clear slot contents").click();
    await page.getByTitle("Add Slot").click();
    await row("Lead Synth Layer").locator(".theme-selector").click();
    await page.locator(".theme-dropdown-row", { hasText: "Sunset" }).click();

    await expect.poll(() => session.events("SLOT_VISIBILITY_CHANGED")).toEqual([
      { slotId: "slot-a", alwaysVisible: true },
      { slotId: "slot-b", alwaysVisible: false },
    ]);
    await expect.poll(() => session.events("ADD_SLOT")).toEqual([{}]);
    await expect.poll(() => session.events("SLOT_THEME_CHANGED")).toEqual([{ slotId: "slot-c", theme: "sunset" }]);
    expect(await session.events("SLOT_SELECTED")).toEqual([]);
    // The canvas turns the clear into a delete of that slot's nodes.
    await expect.poll(() => session.events("REQUEST_DELETE_ITEMS")).toEqual([{ nodes: [{ id: "macro-a" }] }]);
    await expect.poll(() => row("Lead Synth Layer").locator(".theme-selector").textContent()).toBe("Sunset");
    await expect.poll(() => store((s) => s.slots.map((x) => [x.alwaysVisible, x.theme]))).toEqual([
      [true, "ruby"],
      [false, "ocean"],
      [false, "sunset"],
    ]);
  });

  it("renames with the trimmed text, and neither a blank name nor Escape renames", async () => {
    await openSlots();
    await row("Drums").getByTitle("Rename").click();
    const field = page.locator(".slot-name-field");
    await expect.poll(() => field.evaluate((input: HTMLInputElement) => [document.activeElement === input, input.selectionStart, input.selectionEnd])).toEqual([true, 0, 5]);
    if (shots) await page.locator(".slot-sidebar").screenshot({ path: `${shots}/slots-rename.png` });
    await field.fill("   ");
    await field.press("Enter");
    await row("Bass").getByTitle("Rename").click();
    await field.fill("Sub");
    await field.press("Escape");
    await row("Lead Synth Layer").getByTitle("Rename").click();
    await field.fill("  Pads  ");
    await page.getByTitle("Confirm").click();

    await expect.poll(() => session.events("SLOT_RENAMED")).toEqual([{ slotId: "slot-c", name: "Pads" }]);
    await expect.poll(() => rowNames()).toEqual(["Drums", "Bass", "Pads"]);
    expect(await session.events("SLOT_SELECTED")).toEqual([]);
  });

  it("removes a slot, handing the active place on, and never the only one", async () => {
    await openSlots({ ...DOCUMENT, selectedSlotId: "slot-c" });
    await row("Lead Synth Layer").getByTitle("Delete slot").click();
    await expect.poll(() => session.events("SLOT_REMOVED")).toEqual([{ slotId: "slot-c" }]);
    await expect.poll(() => store((s) => s.activeSlotId)).toBe("slot-b");
    await page.waitForFunction(() => document.querySelectorAll(".slot-row").length === 2);

    await openSlots({ ...DOCUMENT, slots: [SLOTS[0]], selectedSlotId: "slot-a" });
    await expect.poll(() => row("Drums").getByTitle("Delete slot").isDisabled()).toBe(true);
    await row("Drums").getByTitle("Delete slot").click({ force: true });
    await framesDrawn(page);
    expect(await session.events("SLOT_REMOVED")).toEqual([]);
  });

  it("reorders by dragging a row onto another, and a drop onto itself does nothing", async () => {
    await openSlots();
    // The drop onto itself sent nothing: the one reorder is the second drop's.
    await row("Drums").dragTo(row("Drums"));
    await row("Drums").dragTo(row("Lead Synth Layer"));
    await expect.poll(() => session.events("SLOTS_REORDERED")).toEqual([{ slotIds: ["slot-b", "slot-c", "slot-a"] }]);
    await expect.poll(() => rowNames()).toEqual(["Bass", "Lead Synth Layer", "Drums"]);
    // Only rows take the list's drags.
    const accepted = await page.evaluate(() => {
      const target = document.querySelector(".slot-row")!;
      const data = new DataTransfer();
      data.setData("text/plain", "0");
      const event = new DragEvent("dragover", { bubbles: true, cancelable: true, dataTransfer: data });
      target.dispatchEvent(event);
      return event.defaultPrevented;
    });
    expect(accepted).toBe(false);
  });

  it("slides out of view when closed", async () => {
    await openSlots({ ...DOCUMENT, showSlotTable: false });
    const sidebar = () => page.locator(".slot-sidebar").boundingBox().then((box) => box!);
    await expect.poll(async () => (await sidebar()).x + (await sidebar()).width).toBeLessThanOrEqual(0);
    await page.getByTitle("Toggle Slots Panel").click();
    await expect.poll(async () => (await sidebar()).x).toBe(0);
  });
});
