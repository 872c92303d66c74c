import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { pageSession } from "./staticPage";
import { edge, node } from "../support/canvasNodes";

// Only what is in view is in the DOM: a node far off the view is left out
// while its record takes every value sent, and it shows the latest values
// when the view reaches it, without asking the native side again.

const session = pageSession();

const FAR = 2600;
const DOCUMENT = {
  nodes: [
    node("knob-near", "knob", 0, 0, { data: { label: "Near", value: 0.2, displayValue: "0.20" } }),
    node("knob-far", "knob", FAR, 0, { data: { label: "Far", value: 0.2, displayValue: "0.20" } }),
    node("lfo-far", "lfoDrawer", FAR, 300, { data: { label: "Far LFO", mode: "SYNC", rate: "" } }),
  ],
  edges: [],
  modTableRows: [],
  theme: "cyberpunk",
  selectedSlotId: "",
  showSlotTable: false,
  showModTable: false,
};
const EDGES = [edge("lfo-far", "knob-far")];

const inDom = (page: Page, id: string) => page.locator(`.react-flow__node[data-id="${id}"]`).count();

describe("nodes out of view", () => {
  it("are not in the DOM, keep taking values, and show them once scrolled into view without asking again", async () => {
    const page = await session.open();
    await page.locator(".react-flow__pane").waitFor();
    await page.evaluate(
      ([d, e]) => {
        window.__juceDouble.loadState(d);
        window.__juceDouble.callWindowFunction("refreshEdges", JSON.stringify(e));
      },
      [DOCUMENT, EDGES] as const,
    );
    await page.locator('.react-flow__node[data-id="knob-near"]').waitFor();
    await expect.poll(() => inDom(page, "knob-far")).toBe(0);
    expect(await inDom(page, "lfo-far")).toBe(0);
    expect(await page.locator(".react-flow__edge").count()).toBe(0);
    expect(await page.evaluate(() => Object.keys(window.__ferruloStore.getState().knobs))).toContain("knob-far");

    await page.evaluate((batch) => window.__juceDouble.callWindowFunction("handleReaperParamChangeBatch", JSON.stringify(batch)), {
      "knob-far": 0.8,
      __displayValues__: { "knob-far": "8.00 kHz" },
    });
    const asked = async () => ({
      modValues: (await session.events("REQUEST_LFO_MOD_VALUES")).length,
      thumbs: (await session.events("GET_LFO_THUMBS")).length,
    });
    const before = await asked();

    // Zoom out over the pane until the far nodes come into view.
    const pane = (await page.locator(".react-flow__pane").boundingBox())!;
    await page.mouse.move(pane.x + 20, pane.y + 20);
    await expect
      .poll(async () => {
        if ((await inDom(page, "knob-far")) === 0) await page.mouse.wheel(0, 300);
        return inDom(page, "knob-far");
      })
      .toBe(1);
    await expect.poll(() => page.locator('.react-flow__node[data-id="knob-far"]').textContent()).toContain("8.00 kHz");
    await expect.poll(() => inDom(page, "lfo-far")).toBe(1);
    await expect.poll(() => page.locator(".react-flow__edge").count()).toBe(1);
    expect(await asked()).toEqual(before);
    expect(before.modValues).toBeLessThanOrEqual(1);
  });
});
