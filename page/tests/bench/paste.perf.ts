// A paste onto a large graph, and drawing that graph afresh, against the real
// plug-in: the host program runs it with no demo graph, its page in headless
// Chromium at the plug-in window's size builds a graph of macros and LFOs
// (a macro and an LFO from the canvas menu's request, copied and pasted
// through the page's own "COPY_NODES" and "PASTE_NODES" until the graph has
// the size), shows it whole (Fit View), is loaded afresh, and then pastes a
// part of it with Ctrl+V. Two sizes: 40 nodes pasted onto 128, and 160 onto
// 512. Figures only: nothing here is asserted on time.
//
// paste_<n>_block_ms     the longest the page's main thread was busy at a
//                        stretch (the longest gap between the runs of a
//                        trivial timer) from Ctrl+V until the page had taken
//                        in the paste's document and what it draws stayed
//                        the same for 500 ms; with the documents and node
//                        notices the paste brought
// reload_<n>_ms          from the page's navigation until it had taken in a
//                        document and what it draws last changed
// paste_block_growth     the larger size's block over the smaller's (4 times
//                        the nodes)
// reload_growth          the same for the reload
// paste_block_per_reload_<n> the paste's block over the reload's time
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, it } from "vitest";
import { elements, HostSession, until } from "../browser/hostSession";
import { figure } from "./inPage";

const SIZES = [
  { before: 128, pasted: 40 },
  { before: 512, pasted: 160 },
];
/** The drawn nodes count as settled once they stay the same this long. */
const SETTLED_MS = 500;

interface PasteMeter {
  /** Starts timing the gaps between runs of a trivial timer. */
  start(): void;
  /** Stops it: the longest gap in ms. */
  stop(): number;
  /** Documents and node notices the page has taken in so far, and the nodes it draws. */
  seen(): { documents: number; notices: number; drawn: number };
}

declare global {
  interface Window {
    __pasteMeter: PasteMeter;
  }
}

// Self-contained: its source text is what goes into every page before the
// page's own scripts, so that the page's handlers are counted as it sets them.
function definePasteMeter(win: Window) {
  let running = false;
  let last = 0;
  let longest = 0;
  const taken = { documents: 0, notices: 0 };
  const tick = () => {
    if (!running) return;
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    setTimeout(tick, 0);
  };
  const count = (name: string, what: keyof typeof taken) => {
    let handler: ((text: string) => unknown) | undefined;
    Object.defineProperty(win, name, {
      configurable: true,
      get: () =>
        handler &&
        ((text: string) => {
          const result = handler!(text);
          taken[what]++;
          return result;
        }),
      set: (value) => (handler = value),
    });
  };
  count("loadParsedState", "documents");
  count("handleNodeAdded", "notices");
  win.__pasteMeter = {
    start() {
      running = true;
      longest = 0;
      last = performance.now();
      setTimeout(tick, 0);
    },
    stop() {
      running = false;
      return longest;
    },
    seen: () => ({ ...taken, drawn: document.querySelectorAll(".react-flow__node").length }),
  };
}

let session: HostSession;

beforeAll(async () => {
  session = await HostSession.start(["--no-demo-graph"]);
  await session.context.addInitScript(`(${definePasteMeter.toString()})(window);`);
});

afterAll(async () => {
  await session?.close();
});

/** Ids of the plug-in's macros and LFOs, in the order its tree holds them. */
const modulatorIds = async () => elements(await session.state(), /^(Macro|LFO)\d+$/).map((e) => e.attrs.id);

/**
 * Waits until the page has taken in a document more than `documents` and
 * what it has taken in and draws stays the same for SETTLED_MS; resolves
 * with when that last changed (ms since the epoch).
 */
async function settledAt(page: Page, documents: number, timeoutMs = 300_000): Promise<number> {
  const end = Date.now() + timeoutMs;
  let last = "";
  let since = Date.now();
  for (;;) {
    const now = await page.evaluate(() => window.__pasteMeter.seen()).catch(() => null);
    const seen = JSON.stringify(now);
    if (seen !== last) {
      last = seen;
      since = Date.now();
    } else if (now && now.documents > documents && Date.now() - since >= SETTLED_MS) return since;
    if (Date.now() > end) throw new Error(`the page did not settle within ${timeoutMs} ms: ${seen}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

const documentsTaken = (page: Page) => page.evaluate(() => window.__pasteMeter.seen().documents);

const emit = (page: Page, name: string, payload: unknown) =>
  page.evaluate(
    ([name, payload]) => (window as unknown as { __JUCE__: { backend: { emitEvent(n: string, p: unknown): void } } }).__JUCE__.backend.emitEvent(name, payload),
    [name, payload] as const,
  );

/** Copies and pastes nodes through the page's events until the plug-in has `count` modulators. */
async function grow(page: Page, count: number): Promise<void> {
  for (let round = 0; ; round++) {
    const ids = await modulatorIds();
    if (ids.length >= count) return;
    const copied = ids.slice(0, Math.min(ids.length, count - ids.length));
    const documents = await documentsTaken(page);
    await emit(page, "COPY_NODES", { nodeIds: copied });
    await emit(page, "PASTE_NODES", { dropX: 0, dropY: 1200 * (round + 1), loadMode: "on-track" });
    await until(modulatorIds, (now) => now.length === ids.length + copied.length);
    await settledAt(page, documents);
  }
}

async function fitView(page: Page): Promise<void> {
  await page.locator(".react-flow__controls-fitview").click();
  await session.graphAtRest();
}

describe("a paste onto a large graph, against the real plug-in", () => {
  it("paste and reload", { timeout: 1_200_000 }, async () => {
    let page = await session.open();
    for (const [type, x] of [
      ["macro", 0],
      ["lfo", 400],
    ] as const)
      await emit(page, "__juce__invoke", { name: "requestAddComponent", params: [{ type, x, y: 0 }], resultId: 1e9 + x });
    await until(modulatorIds, (ids) => ids.length === 2);

    const results: { before: number; pasted: number; blockMs: number; notices: number; reloadMs: number }[] = [];
    for (const { before, pasted } of SIZES) {
      await grow(page, before);
      await fitView(page);

      // The reload: a fresh page of the same graph, whose view is the one just fitted.
      const navigated = Date.now();
      await page.reload();
      const reloadMs = (await settledAt(page, 0)) - navigated;
      page = session.current;
      await session.graphAtRest();

      // The paste: part of the graph copied, pasted with Ctrl+V at the view's centre.
      const ids = await modulatorIds();
      await emit(page, "COPY_NODES", { nodeIds: ids.slice(0, pasted) });
      await page.mouse.move(650, 400);
      const taken = await page.evaluate(() => window.__pasteMeter.seen());
      await page.evaluate(() => window.__pasteMeter.start());
      await page.keyboard.press("Control+v");
      await until(modulatorIds, (now) => now.length === before + pasted);
      await settledAt(page, taken.documents);
      const blockMs = await page.evaluate(() => window.__pasteMeter.stop());
      const after = await page.evaluate(() => window.__pasteMeter.seen());
      const notices = after.notices - taken.notices;
      const documents = after.documents - taken.documents;
      results.push({ before, pasted, blockMs, notices, reloadMs });
      figure(`paste_${before}_block_ms`, blockMs.toFixed(0), `${pasted} nodes pasted onto ${before}, every node in view (${documents} documents, ${notices} node notices)`);
      figure(`reload_${before}_ms`, reloadMs.toFixed(0), `a fresh page drawing ${before} nodes`);
      await fitView(page);
    }
    const [small, large] = results;
    figure("paste_block_growth", (large.blockMs / small.blockMs).toFixed(2), `${large.before} nodes over ${small.before} (at most 5 for 4 times the nodes)`);
    figure("reload_growth", (large.reloadMs / small.reloadMs).toFixed(2), `${large.before} nodes over ${small.before} (at most 5)`);
    for (const r of results)
      figure(`paste_block_per_reload_${r.before}`, (r.blockMs / r.reloadMs).toFixed(2), "the paste's block over the reload's time (at most 1)");
  });
});
