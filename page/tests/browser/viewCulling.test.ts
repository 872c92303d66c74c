import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { framesDrawn } from "./harness";
import { pageSession } from "./staticPage";
import { edge, node } from "../support/canvasNodes";

// Only what is in view is in the DOM: a node far off the view is left out
// while its record takes every value sent, and it shows the latest values
// when the view reaches it, without asking the native side again. What works
// on a selection reads the same sizes for a node out of view, never drawn
// yet, as for one in view, and its patch picture shows it.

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

async function loadDocument(page: Page) {
  await page.locator(".react-flow__pane").waitFor();
  await page.evaluate(
    ([d, e]) => {
      window.__juceDouble.loadState(d);
      window.__juceDouble.callWindowFunction("refreshEdges", JSON.stringify(e));
    },
    [DOCUMENT, EDGES] as const,
  );
  await page.locator('.react-flow__node[data-id="knob-near"]').waitFor();
}

describe("nodes out of view", () => {
  it("are not in the DOM, keep taking values, and show them once scrolled into view, asking once per document", async () => {
    const page = await session.open();
    await loadDocument(page);
    await expect.poll(() => inDom(page, "knob-far")).toBe(0);
    await expect.poll(() => inDom(page, "lfo-far")).toBe(0);
    await expect.poll(() => page.locator(".react-flow__edge").count()).toBe(0);
    await expect.poll(() => page.evaluate(() => Object.keys(window.__ferruloStore.getState().knobs))).toContain("knob-far");

    await page.evaluate((batch) => window.__juceDouble.callWindowFunction("handleReaperParamChangeBatch", JSON.stringify(batch)), {
      "knob-far": 0.8,
      __displayValues__: { "knob-far": "8.00 kHz" },
    });
    const asked = async () => ({
      modValues: (await session.events("REQUEST_LFO_MOD_VALUES")).length,
      thumbs: (await session.events("GET_LFO_THUMBS")).length,
      farTarget: (await session.events("REQUEST_TARGET_VALUE")).filter((e) => (e as { paramId?: string }).paramId === "knob-far").length,
    });
    const before = await asked();

    // Zoom out over the pane until the far nodes come into view (and in again until they leave it).
    const pane = (await page.locator(".react-flow__pane").boundingBox())!;
    await page.mouse.move(pane.x + 20, pane.y + 20);
    const zoomUntil = (id: string, shown: number, deltaY: number) =>
      expect
        .poll(async () => {
          if ((await inDom(page, id)) !== shown) await page.mouse.wheel(0, deltaY);
          return inDom(page, id);
        })
        .toBe(shown);
    await zoomUntil("knob-far", 1, 300);
    await expect.poll(() => page.locator('.react-flow__node[data-id="knob-far"]').textContent()).toContain("8.00 kHz");
    await expect.poll(() => inDom(page, "lfo-far")).toBe(1);
    await expect.poll(() => page.locator(".react-flow__edge").count()).toBe(1);
    // A node never drawn has asked for nothing; drawn, it asks once for the document, however often it is drawn again.
    expect(before).toEqual({ modValues: 0, thumbs: 0, farTarget: 0 });
    await expect.poll(asked).toEqual({ modValues: 1, thumbs: 1, farTarget: 1 });
    await zoomUntil("lfo-far", 0, -300);
    await zoomUntil("knob-far", 0, -300);
    await zoomUntil("lfo-far", 1, 300);
    await zoomUntil("knob-far", 1, 300);
    // Drawn again: what a drawn node asks for has gone out by now.
    await framesDrawn(page);
    expect(await asked()).toEqual({ modValues: 1, thumbs: 1, farTarget: 1 });
  });
});

describe("a selection out of view", () => {
  it("frames a comment around a node never drawn with its drawn size, as around one in view", async () => {
    const page = await session.open();
    await loadDocument(page);
    await expect.poll(() => inDom(page, "knob-far")).toBe(0);
    // The comment box that C asks for around the knob a modulation table row selects: its size framed by 30 and a title.
    const commentAround = async (knob: string) => {
      await page.evaluate(
        (paramId) => window.__ferruloStore.getState().setModTableClickedRow({ macroId: "", controlId: "", paramId }),
        knob,
      );
      await expect.poll(() => page.evaluate(() => window.__ferruloStore.getState().selectedNodeIds.knobIds)).toEqual([knob]);
      await expect
        .poll(async () => {
          await page.keyboard.press("c");
          return (await session.events("REQUEST_ADD_COMMENT")).at(-1);
        })
        .toMatchObject({ width: 176 + 60, height: 176 + 60 + 40, containedNodeIds: [knob] });
    };
    await commentAround("knob-near");
    await commentAround("knob-far");
    expect(await inDom(page, "knob-far")).toBe(0);
  });

  it("is in the patch picture as a node in view is", async () => {
    const page = await session.open();
    await loadDocument(page);
    await expect.poll(() => inDom(page, "knob-far")).toBe(0);
    // The picture P takes of the knob a modulation table row selects; a picture without the knob is mostly empty.
    const pictureOf = async (knob: string) => {
      await page.evaluate((paramId) => {
        const store = window.__ferruloStore;
        store.getState().closePatchBrowser();
        store.setState({ patchPreviewImage: null });
        store.getState().setModTableClickedRow({ macroId: "", controlId: "", paramId });
      }, knob);
      await expect.poll(() => page.evaluate(() => window.__ferruloStore.getState().selectedNodeIds.knobIds)).toEqual([knob]);
      await page.keyboard.press("p");
      await expect.poll(() => page.evaluate(() => window.__ferruloStore.getState().patchPreviewImage)).toBeTruthy();
      return (await page.evaluate(() => window.__ferruloStore.getState().patchPreviewImage))!.length;
    };
    const near = await pictureOf("knob-near");
    const far = await pictureOf("knob-far");
    expect(far).toBeGreaterThan(near * 0.8);
    await expect.poll(() => inDom(page, "knob-far")).toBe(0);
  });
});
