import { writeFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { beforeEach, describe, expect, inject, it } from "vitest";
import { eventually } from "./eventually";
import { framesDrawn } from "./harness";
import { pageSession } from "./staticPage";
import { stubControl, type ServiceStubControl, type StubRequest } from "../support/serviceStub";
import type { JuceDouble } from "../support/juceDouble";
import { canvasDocument, edge, node, patchSaveGraph } from "../support/canvasNodes";
import type { useAppStore } from "../../core/store/useAppStore";

// The patch browser, the assistant chat and the feedback form in the built
// page, with the bridge double playing the native side's patch library and
// the service stand-in of the global set-up playing the outside service.

declare global {
  interface Window {
    __juceDouble: JuceDouble;
    __ferruloStore: typeof useAppStore;
    /** The native side's state as the double plays it here. */
    __native: { library: Record<string, unknown>[]; tracks: { index: number; name: string }[] };
  }
}

const session = pageSession();
let page: Page;
const service: ServiceStubControl = stubControl(inject("serviceAddress"));
const shots = process.env.FERRULO_SCREENSHOT_DIR;

beforeEach(() => service.reset());

// A tiny PNG (1 × 1, cyan), as the canvas captures them.
const PNG = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

const LIBRARY = [
  {
    id: "patch-1",
    name: "Wobble Bass",
    category: "modulation",
    tags: ["bass", "lfo", "wobble"],
    author: "User",
    description: "An LFO on the filter cut-off, synced to 1/8.",
    favorite: false,
    createdAt: 1_700_000_000_000,
    preview: PNG,
    data: '<Patch><PatchParams><Param Name="ReaEQ (Cockos)"/><Param Name="Vital"/></PatchParams></Patch>',
  },
  { id: "patch-2", name: "Sidechain Pump", category: "effects", tags: ["sidechain", "volume"], author: "Factory", description: "", favorite: true, createdAt: 2 },
  { id: "patch-3", name: "Stereo Widener", category: "utility", tags: ["stereo", "pan"], author: "User", description: "", favorite: false, createdAt: 3 },
  { id: "patch-4", name: "Lead", category: "user", tags: ["edm"], author: "User", description: "", favorite: false, createdAt: 4 },
];

const SETTINGS = {
  tagCategories: "music,soundDesign",
  "tagCategoryLabel.music": "Music",
  "tagCategoryLabel.soundDesign": "Sound Design",
  "tags.music": "filter,sweep,lfo,sidechain,edm,bass,dubstep,tremolo,volume",
  "tags.soundDesign": "ambience,whoosh,impact",
  tagCategory: "music",
};

const DOCUMENT = {
  nodes: [
    { id: "macro-1", type: "macro", position: { x: 100, y: 100 }, data: { label: "Sweep" }, className: "theme-cyberpunk" },
    { id: "knob-1", type: "knob", position: { x: 420, y: 100 }, data: { label: "Cutoff" }, className: "theme-cyberpunk" },
  ],
  edges: [],
  modTableRows: [],
  theme: "cyberpunk",
  selectedSlotId: "",
  showSlotTable: false,
};

/** The page, with the double answering the patch events as the native side does. */
async function openPage(): Promise<Page> {
  page = await session.open();
  await page.evaluate(
    ([library, settings]) => {
      const double = window.__juceDouble;
      window.__native = { library: structuredClone(library), tracks: [] };
      const reply = (name: string, value: unknown) =>
        setTimeout(() =>
          double.run(`window.dispatchEvent(new CustomEvent('${name}', { detail: '${double.base64Json(value)}' }));`),
        );
      double.listen(({ eventId, payload }) => {
        const native = window.__native;
        const record = payload as { id: string };
        if (eventId === "GET_ALL_PATCHES") reply("patchesLoaded", native.library);
        if (eventId === "GET_SELECTED_TRACKS") reply("selectedTracksInfo", native.tracks);
        if (eventId === "GET_GLOBAL_SETTINGS") reply("globalSettingsLoaded", settings);
        if (eventId === "SAVE_PATCH") {
          // A copy without a picture keeps the stored one.
          native.library = native.library.map((r) => (r.id !== record.id ? r : "preview" in record || !("preview" in r) ? record : { ...record, preview: r.preview }));
          reply("patchesLoaded", native.library);
        }
        if (eventId === "SAVE_PATCH_PREVIEW") {
          const { id, createdAt, preview } = payload as { id: string; createdAt: number; preview: string };
          const own = native.library.find((r) => r.id === id && r.createdAt === createdAt);
          if (own) {
            own.preview = preview;
            reply("patchesLoaded", native.library);
          }
        }
        if (eventId === "DELETE_PATCH") {
          native.library = native.library.filter((r) => r.id !== record.id);
          reply("patchesLoaded", native.library);
        }
        if (eventId === "CAPTURE_PATCH_DATA") {
          const { nodeIds, meta } = payload as { nodeIds: string[]; meta: Record<string, unknown> };
          native.library = [...native.library, { ...meta, data: `<Patch nodes="${nodeIds.length}"/>` }];
          reply("patchesLoaded", native.library);
        }
      });
      reply("globalSettingsLoaded", settings);
    },
    [LIBRARY, SETTINGS] as const,
  );
  return page;
}

/**
 * A PNG data URL's size and the share of its pixels that are not the
 * canvas's background; given a second, how many of their pixels differ: by
 * more than a tenth of a channel's range (text laid out a fraction of a pixel
 * apart stays below that), and by any amount.
 */
function pictureMeasure(on: Page, src: string, other?: string) {
  return on.evaluate(
    async ([a, b]) => {
      const pixels = async (src: string) => {
        const image = new Image();
        image.src = src;
        await image.decode();
        const canvas = Object.assign(document.createElement("canvas"), { width: image.width, height: image.height });
        const g = canvas.getContext("2d")!;
        g.drawImage(image, 0, 0);
        return { width: image.width, height: image.height, data: g.getImageData(0, 0, image.width, image.height).data };
      };
      const x = await pixels(a);
      const y = b ? await pixels(b) : x;
      const count = x.data.length / 4;
      const alike = x.width === y.width && x.height === y.height;
      let drawn = 0;
      let differing = 0;
      let touched = 0;
      for (let i = 0; i < x.data.length; i += 4) {
        if (x.data[i] !== 0x14 || x.data[i + 1] !== 0x14 || x.data[i + 2] !== 0x14) drawn++;
        const most = alike ? Math.max(...[0, 1, 2].map((c) => Math.abs(x.data[i + c] - y.data[i + c]))) : 255;
        if (most > 0) touched++;
        if (most > 25) differing++;
      }
      return { width: x.width, height: x.height, drawn: drawn / count, differing: differing / count, touched: touched / count };
    },
    [src, other] as const,
  );
}

const events = (id: string) => page.evaluate((eventId) => window.__juceDouble.events(eventId), id);
const row = (name: string) => page.locator(".patch-row", { hasText: name });
const button = (name: string) => page.getByRole("button", { name, exact: true });
const footerButtons = () => page.locator(".patch-footer-right button").allTextContents();

async function openBrowser(mode: "load" | "save" = "load") {
  if (mode === "load") await page.getByTitle("Patch Browser (P)").click();
  else await page.evaluate(() => window.__ferruloStore.getState().openPatchBrowser({ x: 512.4, y: 300.6 }, "save"));
  await row("Wobble Bass").waitFor();
}

describe("the patch browser", () => {
  it("lists the library, shows a record's details and loads it on the host's selected track once there is one", async () => {
    await openPage();
    // A picture of two nodes, 600 px wide, as the canvas captures one.
    await page.evaluate(() => {
      const canvas = Object.assign(document.createElement("canvas"), { width: 600, height: 260 });
      const g = canvas.getContext("2d")!;
      g.fillStyle = "#141414";
      g.fillRect(0, 0, 600, 260);
      g.strokeStyle = "#00f0ff";
      g.lineWidth = 6;
      g.strokeRect(30, 30, 200, 200);
      g.strokeRect(370, 30, 200, 200);
      g.beginPath();
      g.moveTo(230, 130);
      g.lineTo(370, 130);
      g.stroke();
      window.__native.library[0].preview = canvas.toDataURL("image/png");
    });
    await openBrowser();
    await expect.poll(() => page.locator(".patch-row-name").allTextContents()).toEqual(LIBRARY.map((r) => r.name));
    await expect.poll(() => footerButtons()).toEqual(["Cancel", "Load (new track)"]);
    await expect.poll(() => button("Load (new track)").isDisabled()).toBe(true);

    await row("Wobble Bass").click();
    const details = page.locator(".patch-details");
    for (const text of ["An LFO on the filter cut-off", "Required FX", "ReaEQ (Cockos)", "Vital", "wobble"])
      await expect.poll(() => details.textContent()).toContain(text);
    const preview = page.getByAltText("Patch preview");
    await preview.waitFor();
    await expect.poll(() => preview.evaluate((img) => (img as HTMLImageElement).naturalWidth)).toBe(600);
    if (shots) await page.screenshot({ path: `${shots}/patch-browser.png` });

    // The host's selection changes: the next poll brings it.
    await page.evaluate(() => (window.__native.tracks = [{ index: 2, name: "Drums" }, { index: 5, name: "Track 6" }]));
    await button("Load on Drums").waitFor();
    await expect.poll(() => footerButtons()).toEqual(["Delete", "Cancel", "Load on Drums", "Load below Drums"]);
    if (shots) await page.locator(".patch-window").screenshot({ path: `${shots}/patch-browser-tracks.png` });
    await button("Load below Drums").click();
    await expect.poll(() => events("LOAD_PATCH_DATA")).toEqual([{ patchId: "patch-1", dropX: 350, dropY: 250, loadMode: "below-track" }]);
    await page.locator(".patch-window").waitFor({ state: "detached" });
    await expect.poll(() => page.evaluate(() => window.__ferruloStore.getState().showPatchBrowser)).toBe(false);

    // The browser stops asking once it is closed.
    const polls = (await events("GET_SELECTED_TRACKS")).length;
    await page.waitForTimeout(1_200);
    expect(await events("GET_SELECTED_TRACKS")).toHaveLength(polls);
  });

  it("stars a record through the native side, and deletes only the user's own patches", async () => {
    await openPage();
    await openBrowser();
    await row("Stereo Widener").locator(".patch-star").click();
    await expect.poll(() => events("SAVE_PATCH")).toEqual([{ ...LIBRARY[2], favorite: true }]);
    await row("Stereo Widener").locator(".patch-star.favorite").waitFor();
    expect(await page.locator(".patch-row.selected").count()).toBe(0);
    await page.locator(".patch-sidebar-row", { hasText: "Favorites" }).click();
    await expect.poll(() => page.locator(".patch-row-name").allTextContents()).toEqual(["Sidechain Pump", "Stereo Widener"]);

    await row("Sidechain Pump").click();
    await expect.poll(() => footerButtons()).toEqual(["Cancel", "Load (new track)"]);
    await row("Stereo Widener").click();
    await button("Delete").click();
    const confirm = page.locator(".patch-confirm-box");
    await expect.poll(() => confirm.textContent()).toContain('Are you sure you want to delete "Stereo Widener"? This action cannot be undone.');
    await confirm.getByRole("button", { name: "Delete" }).click();
    await expect.poll(() => events("DELETE_PATCH")).toEqual([{ id: "patch-3" }]);
    await row("Stereo Widener").waitFor({ state: "detached" });
    await expect.poll(() => page.locator(".patch-details").count()).toBe(0);
  });

  it("saves the canvas selection, warning about a name in use until renamed or overwritten", async () => {
    await openPage();
    await page.evaluate((document) => window.__juceDouble.loadState(document), DOCUMENT);
    await page.locator('.react-flow__node[data-id="knob-1"]').waitFor();
    await openBrowser("save");
    const name = page.getByPlaceholder("My Patch");
    await page.waitForFunction(() => document.activeElement?.getAttribute("placeholder") === "My Patch");
    await expect.poll(() => button("Save").isDisabled()).toBe(true);

    // Nothing is selected on the canvas: nothing is saved.
    await name.fill("Something");
    await button("Save").click();
    await framesDrawn(page);
    expect(await events("CAPTURE_PATCH_DATA")).toEqual([]);
    await page.locator(".patch-save-box").waitFor();
    await page.locator(".patch-save-box").getByRole("button", { name: "Cancel" }).click();
    await page.keyboard.press("Escape");
    await page.locator(".patch-window").waitFor({ state: "detached" });

    // As the canvas does before it opens the browser to save.
    await page.locator('.react-flow__node[data-id="knob-1"]').click();
    await page.evaluate((png) => window.__ferruloStore.setState({ patchPreviewImage: png }), PNG);
    await openBrowser("save");
    await expect.poll(() => name.inputValue()).toBe("Something");
    await name.fill("  lead ");
    await page.locator(".patch-save-box .tag-chip", { hasText: /^edm$/ }).click();
    await button("Save").click();
    const conflict = page.locator(".patch-conflict");
    await expect.poll(() => conflict.textContent()).toContain('A patch named "Lead" already exists.');
    if (shots) await page.screenshot({ path: `${shots}/patch-save-conflict.png` });

    await button("Rename").click();
    await expect.poll(() => conflict.count()).toBe(0);
    await button("Save").click();
    await conflict.waitFor();
    await name.fill("Lead 2");
    await expect.poll(() => conflict.count()).toBe(0);
    await name.fill("Lead");
    await button("Save").click();
    await button("Overwrite").click();

    await eventually(async () => {
      const [capture] = (await events("CAPTURE_PATCH_DATA")) as { nodeIds: string[]; meta: Record<string, unknown> }[];
      expect(capture.nodeIds).toEqual(["knob-1"]);
      expect(capture.meta).toMatchObject({ id: "patch-4", name: "Lead", category: "user", tags: ["edm"], author: "User", favorite: false, preview: PNG });
    });
    await page.locator(".patch-save-box").waitFor({ state: "detached" });
    await expect.poll(() => page.locator(".patch-window").isVisible()).toBe(true);
  });

  it("opens the save dialog for a large selection before taking its picture, which it takes a few nodes a frame; the save goes at once and the picture follows, of its own selection", async () => {
    await openPage();
    // 150 macros, knobs and LFOs on a wide grid, most out of view; the first 120 selected.
    const nodes = Array.from({ length: 150 }, (_, i) => ({
      id: `node-${i}`,
      type: ["macro", "knob", "lfoDrawer"][i % 3],
      position: { x: (i % 10) * 700, y: Math.floor(i / 10) * 300 },
      data: { label: `Node ${i}`, slotId: "" },
      className: "theme-cyberpunk",
      selected: i < 120,
    }));
    await page.evaluate((doc) => window.__juceDouble.loadState(doc), { ...DOCUMENT, nodes });
    await page.locator('.react-flow__node[data-id="node-0"]').waitFor();
    await expect.poll(() => page.evaluate(() => window.__ferruloStore.getState().selectedNodeIds.macroIds.length)).toBe(80);

    // What each frame shows from P until the picture is ready: the dialog, its sign, the nodes drawn.
    type Frame = { dialog: boolean; sign: boolean; drawn: number; ready: boolean };
    const before = await page.locator(".react-flow__node").count();
    expect(before).toBeLessThan(40);
    await page.evaluate(() => {
      const seen: Frame[] = [];
      (window as unknown as { __frames: Frame[] }).__frames = seen;
      const watch = () => {
        const store = window.__ferruloStore.getState();
        const dialog = document.querySelector(".patch-save-box") !== null;
        seen.push({
          dialog,
          sign: document.querySelector(".patch-preview-pending") !== null,
          drawn: document.querySelectorAll(".react-flow__node").length,
          ready: seen.some((f) => f.dialog) && !store.patchPreviewPending,
        });
        if (!seen.at(-1)!.ready) requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
    });
    await page.keyboard.press("p");
    await page.getByPlaceholder("My Patch").fill("Large");
    if (shots) await page.screenshot({ path: `${shots}/patch-save-preview-pending.png` });
    await page.locator(".patch-save-box").getByRole("button", { name: "Save", exact: true }).click();
    const frames = () => page.evaluate(() => (window as unknown as { __frames: Frame[] }).__frames);
    await expect.poll(async () => (await frames()).at(-1)?.ready, { timeout: 120_000 }).toBe(true);
    const seen = await frames();

    const first = seen.findIndex((f) => f.dialog);
    expect(first).toBeGreaterThan(-1);
    // Painted with its sign before any node was drawn for the picture.
    expect(seen[first]).toMatchObject({ sign: true, drawn: before, ready: false });
    // The rest drawn a few at a time (four a frame), never most of them in one frame.
    const grown = seen.slice(1).map((f, i) => f.drawn - seen[i].drawn);
    expect(Math.max(...grown)).toBeLessThanOrEqual(12);
    expect(seen.at(-1)!.sign).toBe(false);

    // The save pressed while the picture was being made went out at once, without it; the picture followed.
    const [capture] = (await events("CAPTURE_PATCH_DATA")) as { nodeIds: string[]; meta: Record<string, unknown> }[];
    expect(capture.nodeIds).toHaveLength(120);
    expect(capture.meta).toMatchObject({ name: "Large" });
    expect("preview" in capture.meta).toBe(false);
    const pictures = async () => (await events("SAVE_PATCH_PREVIEW")) as { id: string; createdAt: number; preview: string }[];
    await expect.poll(async () => (await pictures()).length).toBe(1);
    const [large] = await pictures();
    expect(large).toMatchObject({ id: capture.meta.id, createdAt: capture.meta.createdAt, preview: expect.stringMatching(/^data:image\/png;base64,/) });
    // 600 px wide, and the nodes in it: a good part of it is not the background.
    const measure = (src: string) => pictureMeasure(page, src);
    const picture = await measure(large.preview);
    expect(picture.width).toBe(600);
    expect(picture.drawn).toBeGreaterThan(0.05);
    if (shots) await writeFile(`${shots}/patch-preview-large.png`, Buffer.from(large.preview.split(",")[1], "base64"));
    await row("Large").waitFor();
    await expect.poll(() => page.evaluate(() => window.__native.library.find((r) => r.name === "Large")?.preview)).toBe(large.preview);
    // The nodes drawn for the picture are gone again.
    await expect.poll(() => page.locator(".react-flow__node").count()).toBe(before);

    // Saved again while its picture is made, then P on one macro alone and saved before that picture is
    // ready: each record gets the picture of its own selection.
    // Closed with its Cancel: Escape would also unselect the nodes.
    const closeBrowser = async () => {
      await page.locator(".patch-footer-right").getByRole("button", { name: "Cancel", exact: true }).click();
      await page.locator(".patch-window").waitFor({ state: "detached" });
    };
    await closeBrowser();
    await page.keyboard.press("p");
    await page.getByPlaceholder("My Patch").fill("Large again");
    await page.locator(".patch-save-box").getByRole("button", { name: "Save", exact: true }).click();
    await page.locator(".patch-save-box").waitFor({ state: "detached" });
    expect(await page.evaluate(() => window.__ferruloStore.getState().patchPreviewPending)).toBe(true);
    await closeBrowser();
    await page.keyboard.press("Escape");
    await expect.poll(() => page.evaluate(() => Object.values(window.__ferruloStore.getState().selectedNodeIds).flat().length)).toBe(0);
    await page.locator('.react-flow__node[data-id="node-0"]').click({ position: { x: 8, y: 4 } });
    await expect.poll(() => page.evaluate(() => Object.values(window.__ferruloStore.getState().selectedNodeIds).flat())).toEqual(["node-0"]);
    await page.keyboard.press("p");
    await page.getByPlaceholder("My Patch").fill("One macro");
    await page.locator(".patch-save-box").getByRole("button", { name: "Save", exact: true }).click();
    // A picture ready before its Save is pressed goes with the save itself (one macro's may be, on a
    // busy machine); one made after follows it. Each record's picture is taken from whichever carried it.
    const carried = async () => {
      const saves = (await events("CAPTURE_PATCH_DATA")) as { nodeIds: string[]; meta: { id: string; name: string; preview?: string } }[];
      const later = await pictures();
      return saves.map((c) => ({ name: c.meta.name, nodeIds: c.nodeIds, preview: c.meta.preview ?? later.find((p) => p.id === c.meta.id)?.preview }));
    };
    await expect.poll(async () => (await carried()).filter((c) => c.preview).length, { timeout: 120_000 }).toBe(3);
    const saves = await carried();
    expect(saves).toHaveLength(3);
    const pictureOf = (name: string) => saves.find((c) => c.name === name)!.preview!;
    expect(saves.find((c) => c.name === "One macro")!.nodeIds).toEqual(["node-0"]);
    const again = await measure(pictureOf("Large again"));
    const single = await measure(pictureOf("One macro"));
    // The large selection's picture again (its frame, and nodes across it), not the one macro's.
    expect(again.height).toBe(picture.height);
    expect(again.drawn).toBeGreaterThan(0.05);
    expect(single.height).not.toBe(picture.height);
    expect(pictureOf("Large again")).not.toBe(pictureOf("One macro"));
    await expect.poll(() => page.locator(".react-flow__node").count()).toBe(before);
  });

  it("looks right while saving and editing", async () => {
    await openPage();
    await openBrowser("save");
    await page.getByPlaceholder("My Patch").fill("Filter Sweep");
    for (const tag of ["filter", "sweep"]) await page.locator(".patch-save-box .tag-chip", { hasText: new RegExp(`^${tag}$`) }).click();
    await page.locator(".patch-save-box textarea").fill("Opens the filter over four bars.");
    await page.locator(".patch-save-box .patch-category-button").click();
    if (shots) await page.screenshot({ path: `${shots}/patch-save-dialog.png` });
    await page.keyboard.press("Escape");
    await page.keyboard.press("Escape");
    await row("Wobble Bass").click();
    await page.getByTitle("Edit patch info").click();
    await page.locator(".patch-edit").waitFor();
    if (shots) await page.screenshot({ path: `${shots}/patch-edit.png` });
  });
});

async function openChat() {
  await openPage();
  await page.getByTitle("Toggle AI Assistant").click();
  await page.locator(".chat-panel.open").waitFor();
}

async function ask(question: string) {
  const input = page.getByPlaceholder("Ask anything...");
  await input.fill(question);
  await input.press("Enter");
}

const lastAnswer = () => page.locator(".chat-message.assistant").last().textContent();
const assistantRequests = async () => ((await service.requests()) as StubRequest[]).filter((r) => r.path === "/");

describe("the patch picture", () => {
  // html-to-image keeps the first list of copied style properties for a
  // page's lifetime: each way is taken on a fresh page.
  const pictureTaken = async (graph: ReturnType<typeof canvasDocument>, styles: "rules" | "computed") => {
    await openPage();
    try {
      await page.evaluate((doc) => {
        window.__juceDouble.loadState(doc);
        window.__juceDouble.callWindowFunction("refreshEdges", JSON.stringify(doc.edges));
      }, graph);
      await page.locator(".react-flow__node").first().waitFor();
      if (graph.edges.length > 0) await page.locator(".react-flow__edge-path").first().waitFor({ state: "attached" });
      const selected = graph.nodes.filter((n) => n.selected).length;
      await expect.poll(() => page.evaluate(() => Object.values(window.__ferruloStore.getState().selectedNodeIds).flat().length)).toBe(selected);
      await page.evaluate((styles) => (window.__ferruloPreviewPacing.styles = styles), styles);
      await page.keyboard.press("p");
      await expect.poll(() => page.evaluate(() => window.__ferruloStore.getState().patchPreviewImage), { timeout: 180_000 }).toBeTruthy();
      return (await page.evaluate(() => window.__ferruloStore.getState().patchPreviewImage))!;
    } finally {
      await page.close();
    }
  };

  // A link drawn between its nodes; the edges' SVGs are styled by a rule that names an ancestor of the picture's root.
  const linked = canvasDocument(
    [node("macro-1", "macro", 100, 100, { selected: true }), node("knob-1", "knob", 500, 160, { selected: true })],
    [edge("macro-1", "knob-1")],
  );

  it.each([
    ["the benchmark's 160 nodes", patchSaveGraph(160)],
    ["a macro linked to a knob", linked],
  ])("of %s, taken with the page's style rules, is the one each element's computed style gives", { timeout: 600_000 }, async (label, graph) => {
    const computed = await pictureTaken(graph, "computed");
    const rules = await pictureTaken(graph, "rules");
    if (shots) for (const [name, src] of Object.entries({ computed, rules })) await writeFile(`${shots}/patch-preview-${graph.nodes.length}-${name}.png`, Buffer.from(src.split(",")[1], "base64"));
    const other = await session.open();
    try {
      const compared = await pictureMeasure(other, computed, rules);
      console.log(
        `patch picture of ${label}: ${(compared.differing * 100).toFixed(3)} % of pixels differ (${(compared.touched * 100).toFixed(2)} % by any amount), ${(compared.drawn * 100).toFixed(1)} % drawn`,
      );
      expect(compared.width).toBe(600);
      // The nodes in it, not a background alone.
      expect(compared.drawn).toBeGreaterThan(0.05);
      expect(compared.differing).toBeLessThanOrEqual(0.01);
    } finally {
      await other.close();
    }
  });
});

describe("the assistant chat", () => {
  it("sends the conversation to the service and shows each kind of answer", async () => {
    await service.answer(
      "/",
      { body: { content: "Drag from a macro's handle onto a knob." } },
      { body: {} },
      { status: 429, body: "slow down" },
      { status: 500, body: "upstream failed" },
      { hang: true },
      { body: { text: "Still here." } },
    );
    await openChat();
    const expected = [
      "Drag from a macro's handle onto a knob.",
      "(empty response)",
      "Error: Rate limit reached. Please try again later.",
      "Error: AI service error 500: upstream failed",
      "Error: Request timed out (120s). Try a shorter question.",
      "Still here.",
    ];
    for (const [i, answer] of expected.entries()) {
      await ask(`Question ${i + 1}`);
      await page.locator(".chat-message.assistant").nth(i).waitFor();
      await expect.poll(() => lastAnswer()).toBe(answer);
    }
    const requests = await assistantRequests();
    expect(requests).toHaveLength(6);
    expect(requests.every((r) => r.method === "POST" && r.headers["content-type"] === "application/json")).toBe(true);
    const last = JSON.parse(requests[5].body).messages as { role: string; content: string }[];
    expect(last).toHaveLength(11);
    expect(last.at(-1)).toEqual({ role: "user", content: "Question 6" });
    if (shots) await page.screenshot({ path: `${shots}/chat-panel.png` });
  });

  it("sends once for Enter pressed twice while the answer is coming", async () => {
    await service.answer("/", { body: { content: "One answer." }, delayMs: 400 });
    await openChat();
    const input = page.getByPlaceholder("Ask anything...");
    await input.fill("How do I set up a macro?");
    await input.press("Enter");
    await input.press("Enter");
    await page.getByText("Thinking...").waitFor();
    await expect.poll(() => page.locator(".chat-send").isDisabled()).toBe(true);
    if (shots) await page.screenshot({ path: `${shots}/chat-thinking.png` });
    await page.locator(".chat-message.assistant").waitFor();
    await expect.poll(() => page.locator(".chat-message").allTextContents()).toEqual(["How do I set up a macro?", "One answer."]);
    expect(await assistantRequests()).toHaveLength(1);
  });
});

describe("the feedback form", () => {
  it("keeps a message the service refused or never got, and clears it once taken", async () => {
    await openPage();
    await page.getByText("ABOUT", { exact: true }).click();
    const input = page.getByPlaceholder("Bug report, feature request, or just say hi...");
    await input.fill("The wobble patch is great");

    // Refused, then cut off (the browser may retry a cut request once).
    for (const answers of [[{ status: 503, body: "busy" }], [{ drop: true }, { drop: true }]]) {
      await service.reset();
      await service.answer("/feedback", ...answers);
      await page.locator(".feedback-send").click();
      await page.getByText("Failed to send").waitFor();
      await expect.poll(() => input.inputValue()).toBe("The wobble patch is great");
      await page.getByText("Failed to send").waitFor({ state: "detached" });
    }
    await service.reset();
    await service.answer("/feedback", { status: 204, body: "" });
    await input.press("Enter");
    await page.getByText("Sent, thank you!").waitFor();
    await expect.poll(() => input.inputValue()).toBe("");
    if (shots) await page.screenshot({ path: `${shots}/feedback.png` });
    const requests = (await service.requests()) as StubRequest[];
    expect(requests.map((r) => [r.path, JSON.parse(r.body)])).toEqual([["/feedback", { message: "The wobble patch is great" }]]);
  });
});
