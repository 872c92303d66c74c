// The page's cost of taking in what the native side sends, in headless
// Chromium with the bridge double in place of the native side: the scripts
// run as the native side runs them, and each figure is the time until the
// page has rendered the result, over one pass of the reference loop timed in
// the same page (inPage.ts). Figures only: nothing here is asserted on time.
//
// document_per_reference  a fresh page takes the export of the native export
//                         benchmark's project (150 macros and LFOs, 400 knobs,
//                         400 links) and its edges, until every node and
//                         edge it shows is on the canvas
// batch_per_reference     one tick's batch of 500 values, 500 display texts
//                         and 300 modulation arcs into that page, until the
//                         frame that shows it is rendered
// one_value_per_reference the same for a batch of one value of a node drawn
//                         in view
// idle_frame_per_reference a frame of that page with nothing sent, its start
//                         to its end: what every batch figure includes
// reload_per_reference    the same document and edges again into the loaded
//                         page (the native side sends the whole document
//                         after most edits), until the frame they ran in is
//                         rendered
//
// A figure ends when the frame that shows the result has been rendered on the
// main thread (frameDone: scripts' frame callbacks, style, layout, paint, the
// hand-over to the compositor), not when the display's next frame starts: the
// wait for the display is not the page's work, and it was most of what a
// small change measured.
// With each batch figure, how many of the page's React components ran for it
// (countRendersIn): a batch of one value should render few.
// document_heap_mb        the page's JS heap after a garbage collection,
//                         with the loaded document on the canvas
// The same figures, named realistic_..., for the export benchmark's project
// of a common size (10 macros, 6 LFOs, 30 knobs, 40 link entries); its
// batches carry what that project has (30 knob values, 10 macro values, 30
// texts and arcs).
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, it } from "vitest";
import { inject } from "vitest";
import { launchChromium } from "../browser/harness";
import { openWithDouble, servePage, type PageServer } from "../browser/staticPage";
import { exportScripts, type DocumentScripts, type ExportScripts } from "./exportScripts";
import { countRendersIn, figure, heapMb, installBenchTools, ratio } from "./inPage";

const ROUNDS = 3;
const BATCH_ROUNDS = 10;

let server: PageServer;
let context: BrowserContext;
let scripts: ExportScripts;

beforeAll(async () => {
  scripts = await exportScripts();
  server = await servePage(inject("pageDir"));
  context = await launchChromium();
  await countRendersIn(context);
});

afterAll(async () => {
  await context?.close();
  await server?.close();
});

async function openPage(): Promise<Page> {
  const page = await openWithDouble(context, server.address);
  await installBenchTools(page);
  await page.locator(".react-flow__pane").waitFor();
  return page;
}

type Counts = { nodes: number; edges: number };

const canvasCounts = (page: Page): Promise<Counts> =>
  page.evaluate(() => ({
    nodes: document.querySelectorAll(".react-flow__node").length,
    edges: document.querySelectorAll(".react-flow__edge").length,
  }));

// Loads the document into the page and waits until the canvas has stopped
// changing for a second: what a loaded document shows.
async function settledLoad(page: Page, doc: DocumentScripts): Promise<Counts> {
  await page.evaluate((s) => {
    window.__juceDouble.run(s.load);
    window.__juceDouble.run(s.edges);
  }, doc);
  let last = { nodes: -1, edges: -1 };
  for (;;) {
    await page.waitForTimeout(1000);
    const now = await canvasCounts(page);
    if (now.nodes === last.nodes && now.edges === last.edges) return now;
    last = now;
  }
}

// In the page: the document's two scripts from the start of a frame until
// the first frame that shows `expected` is rendered; and a reference pass.
const timedLoad = (page: Page, doc: DocumentScripts, expected: Counts) =>
  page.evaluate(
    async ({ s, expected }) => {
      const tools = window.__benchTools;
      const referenceMs = tools.referenceMs();
      const shown = () =>
        document.querySelectorAll(".react-flow__node").length >= expected.nodes &&
        document.querySelectorAll(".react-flow__edge").length >= expected.edges;
      await tools.frameStart();
      const start = performance.now();
      window.__juceDouble.run(s.load);
      window.__juceDouble.run(s.edges);
      await tools.frameDone();
      while (!shown()) {
        await tools.frameStart();
        await tools.frameDone();
      }
      return { workMs: performance.now() - start, referenceMs };
    },
    { s: doc, expected },
  );

// In the page: one batch as the native side writes it, built from the ids of
// the loaded document (values of 400 knobs and 100 macros, the knobs' display
// texts, 300 knobs modulated with one arc each, 100 of them with a modulated
// display text). Each round changes every value. The script runs from the
// start of a frame; the figure ends when that frame is rendered.
// Knobs and macros drawn in view come first; a batch of one value takes a
// macro's when no knob is drawn (the large project's knobs in view are all
// folded into comments), so that it changes what is drawn.
type BatchSize = { knobs: number; macros: number; arcs: number; modulatedTexts: number; oneDrawn?: boolean };
const FULL_BATCH: BatchSize = { knobs: 400, macros: 100, arcs: 300, modulatedTexts: 100 };
const ONE_VALUE: BatchSize = { knobs: 1, macros: 0, arcs: 0, modulatedTexts: 0, oneDrawn: true };

// With `counted`, the page's renders are counted and the time is not worth
// keeping (the count's own walk of the page's components is in it).
const timedBatch = (page: Page, round: number, size: BatchSize, counted = false) =>
  page.evaluate(async ({ round, size, counted }) => {
    const tools = window.__benchTools;
    const state = window.__ferruloStore.getState();
    const drawn = (selector: string) =>
      new Set([...document.querySelectorAll(`.react-flow__node ${selector}`)].map((n) => n.closest(".react-flow__node")?.getAttribute("data-id")));
    const drawnFirst = (ids: string[], shown: Set<string | null | undefined>) => [...ids.filter((id) => shown.has(id)), ...ids.filter((id) => !shown.has(id))];
    const drawnKnobs = drawn(".knob-node");
    const drawnMacros = drawn(".macro-node");
    const macroIds = drawnFirst(Object.keys(state.macros), drawnMacros);
    let knobs = drawnFirst(Object.keys(state.knobs), drawnKnobs).slice(0, size.knobs);
    let macros = macroIds.slice(0, size.macros);
    if (size.oneDrawn && !drawnKnobs.has(knobs[0]) && drawnMacros.size > 0) {
      knobs = [];
      macros = macroIds.slice(0, 1);
    }
    const controls = Object.keys(state.controls);
    const batch: Record<string, unknown> = {};
    const displayValues: Record<string, string> = {};
    const modDepths: Record<string, number> = {};
    const modulated: Record<string, string> = {};
    const modArcs: Record<string, unknown[]> = {};
    const value = (i: number) => ((round * 0.137 + i * 0.001) % 1) as number;
    knobs.forEach((id, i) => {
      batch[id] = value(i);
      displayValues[id] = `${(value(i) * 100).toFixed(1)} %`;
      if (i < size.arcs) {
        modDepths[id] = 0.3;
        const min = -0.1 * value(i);
        modArcs[id] = [{ controlId: controls[i % controls.length] ?? "", themeId: "cyberpunk", minOffset: min, maxOffset: min + 0.3 }];
      }
      if (i < size.modulatedTexts) modulated[id] = `${(value(i) * 90).toFixed(1)} %`;
    });
    macros.forEach((id, i) => (batch[id] = value(i + 400)));
    Object.assign(batch, {
      __displayValues__: displayValues,
      __modDepths__: modDepths,
      __modulatedDisplayValues__: modulated,
      __modArcs__: modArcs,
    });
    const script = `window.handleReaperParamChangeBatch && window.handleReaperParamChangeBatch(${JSON.stringify(JSON.stringify(batch))})`;

    const referenceMs = tools.referenceMs();
    const before = window.__ferruloStore.getState();
    window.__renderCount.paused = !counted;
    await tools.frameStart();
    const renderedBefore = window.__renderCount.rendered;
    const start = performance.now();
    window.__juceDouble.run(script);
    await tools.frameDone();
    const workMs = performance.now() - start;
    const rendered = window.__renderCount.rendered - renderedBefore;
    window.__renderCount.paused = false;
    const after = window.__ferruloStore.getState();
    if (after.knobs === before.knobs && after.macros === before.macros) throw new Error("the batch changed no value");
    return {
      workMs,
      referenceMs,
      rendered,
      components: window.__renderCount.components,
      what: knobs.length > 0 ? "knob" : "macro",
      counts: { values: knobs.length + macros.length, texts: knobs.length + Object.keys(modulated).length, arcs: Object.keys(modArcs).length },
      bytes: script.length,
    };
  }, { round, size, counted });

// In the page: the fastest frame with nothing sent, from its start until its
// rendering is done; and the fastest reference pass, interleaved.
const idleFrame = (page: Page) =>
  page.evaluate(async (rounds) => {
    const tools = window.__benchTools;
    let workMs = Infinity;
    let referenceMs = Infinity;
    for (let round = 0; round < rounds; round++) {
      referenceMs = Math.min(referenceMs, tools.referenceMs());
      await tools.frameStart();
      const start = performance.now();
      await tools.frameDone();
      workMs = Math.min(workMs, performance.now() - start);
    }
    return { workMs, referenceMs };
  }, BATCH_ROUNDS);

// In the page: the document's two scripts again, from the start of a frame
// until that frame is rendered.
const timedReload = (page: Page, doc: DocumentScripts) =>
  page.evaluate(async (s) => {
    const tools = window.__benchTools;
    const referenceMs = tools.referenceMs();
    await tools.frameStart();
    const start = performance.now();
    window.__juceDouble.run(s.load);
    window.__juceDouble.run(s.edges);
    await tools.frameDone();
    return { workMs: performance.now() - start, referenceMs };
  }, doc);

const documents: [string, string, () => DocumentScripts][] = [
  ["a large project's", "", () => scripts],
  ["a common project's", "realistic_", () => scripts.realistic],
];

describe.each(documents)("the page takes in %s", (_, prefix, documentOf) => {
  it("document", async () => {
    const doc = documentOf();
    const warmUp = await openPage();
    const expected = await settledLoad(warmUp, doc);
    const heap = await heapMb(warmUp);
    await warmUp.close();
    if (expected.nodes === 0) throw new Error("the document put no node on the canvas");

    let work = Infinity;
    let reference = Infinity;
    for (let round = 0; round < ROUNDS; round++) {
      const page = await openPage();
      const timed = await timedLoad(page, doc, expected);
      await page.close();
      work = Math.min(work, timed.workMs);
      reference = Math.min(reference, timed.referenceMs);
    }
    figure(
      `${prefix}document_per_reference`,
      ratio(work, reference),
      `${expected.nodes} nodes and ${expected.edges} edges in view, ${(doc.load.length / 1e6).toFixed(2)} MB of script (about ${work.toFixed(0)} ms)`,
    );
    figure(`${prefix}document_heap_mb`, heap.toFixed(1), "the page's JS heap with the document loaded, after a garbage collection");
  });

  it("the same document again", async () => {
    const doc = documentOf();
    const page = await openPage();
    const expected = await settledLoad(page, doc);
    let work = Infinity;
    let reference = Infinity;
    for (let round = 0; round < ROUNDS; round++) {
      const timed = await timedReload(page, doc);
      work = Math.min(work, timed.workMs);
      reference = Math.min(reference, timed.referenceMs);
      await page.waitForTimeout(1000);
    }
    const shown = await canvasCounts(page);
    await page.close();
    if (shown.nodes !== expected.nodes || shown.edges !== expected.edges)
      throw new Error(`the reload left ${shown.nodes} nodes and ${shown.edges} edges, not ${expected.nodes} and ${expected.edges}`);
    figure(`${prefix}reload_per_reference`, ratio(work, reference), `the loaded document and its edges again (about ${work.toFixed(0)} ms)`);
  });

  it("one tick's batch of live values", async () => {
    const page = await openPage();
    await settledLoad(page, documentOf());
    const run = async (size: BatchSize) => {
      let work = Infinity;
      let reference = Infinity;
      for (let round = 0; round < BATCH_ROUNDS; round++) {
        const timed = await timedBatch(page, round, size);
        work = Math.min(work, timed.workMs);
        reference = Math.min(reference, timed.referenceMs);
      }
      // One more round like these, its renders counted.
      const counted = await timedBatch(page, BATCH_ROUNDS, size, true);
      return { work, reference, ...counted };
    };
    const full = await run(FULL_BATCH);
    const one = await run(ONE_VALUE);
    const idle = await idleFrame(page);
    await page.close();
    const { counts, bytes } = full;
    figure(
      `${prefix}batch_per_reference`,
      ratio(full.work, full.reference),
      `${counts.values} values, ${counts.texts} display texts, ${counts.arcs} arcs, ${(bytes / 1e3).toFixed(0)} KB of script (about ${full.work.toFixed(1)} ms); ${full.rendered} of ${full.components} components rendered`,
    );
    figure(
      `${prefix}one_value_per_reference`,
      ratio(one.work, one.reference),
      `one ${one.what}'s value, drawn in view (about ${one.work.toFixed(1)} ms); ${one.rendered} of ${one.components} components rendered`,
    );
    figure(`${prefix}idle_frame_per_reference`, ratio(idle.workMs, idle.referenceMs), `a frame of that page with nothing sent (about ${idle.workMs.toFixed(2)} ms)`);
  });
});
