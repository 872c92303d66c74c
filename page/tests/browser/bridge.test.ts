import { rm } from "node:fs/promises";
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { Harness, launchChromium, writeFixtures } from "./harness";

// Pages that talk to the bridge the moment they load: before the socket can
// have opened.
const fixtures = {
  "early.html": `<!doctype html><html><head><script>
      for (let i = 0; i < 50; i++)
        window.__JUCE__.postMessage(JSON.stringify({ eventId: "EARLY_EVENT", payload: { i } }));
    </script></head><body></body></html>`,
  "native.html": `<!doctype html><html><head><script type="module">
      import { getNativeFunction } from "./index.js";
      window.getNativeFunction = getNativeFunction;
      window.libraryLoaded = true;
    </script></head><body></body></html>`,
};

declare global {
  interface Window {
    __JUCE__: {
      initialisationData: Record<string, string[]>;
      backend: {
        emitEvent: (id: string, payload: unknown) => void;
        addEventListener: (id: string, fn: (payload: unknown) => void) => unknown;
      };
    };
    __order?: number[];
    __news?: unknown;
    getNativeFunction: (name: string) => (...args: unknown[]) => Promise<unknown>;
    libraryLoaded?: boolean;
  }
}

let fixturesDir: string;
let harness: Harness;
let context: BrowserContext;
let page: Page | undefined;

beforeAll(async () => {
  fixturesDir = await writeFixtures(fixtures);
  harness = await Harness.start(fixturesDir);
  context = await launchChromium();
});

afterAll(async () => {
  await context?.close();
  await harness?.stop();
  await rm(fixturesDir, { recursive: true, force: true });
});

afterEach(async () => {
  await page?.close();
  page = undefined;
});

// The page's own socket is open once a script from the native side runs.
async function openConnected(path = ""): Promise<Page> {
  page = await context.newPage();
  await page.goto(harness.address + path);
  const marker = `connected${Math.random()}`;
  harness.send(`eval "${marker}"`);
  await harness.waitForLine((l) => l === `result "${marker}"`);
  return page;
}

// The editor page opened and connected, its own first REACT_READY come, so
// that a later wait for one meets only a page loaded afresh.
async function openReady(): Promise<Page> {
  const start = harness.lines.length;
  const p = await openConnected();
  await harness.waitForLine((l) => l === "event REACT_READY {}", 60_000, start);
  return p;
}

// Whether a socket to this URL opens, from inside the page.
function socketOpens(p: Page, url: string): Promise<boolean> {
  return p.evaluate(
    (u) =>
      new Promise<boolean>((done) => {
        const socket = new WebSocket(u);
        socket.onopen = () => (socket.close(), done(true));
        socket.onclose = () => done(false);
      }),
    url,
  );
}

// How a socket to this URL ends, from inside the page: whether it opened
// first, and the code it closed with.
function socketEnd(p: Page, url: string): Promise<{ opened: boolean; code: number }> {
  return p.evaluate(
    (u) =>
      new Promise<{ opened: boolean; code: number }>((done) => {
        const socket = new WebSocket(u);
        let opened = false;
        socket.onopen = () => void (opened = true);
        socket.onclose = (event) => done({ opened, code: event.code });
      }),
    url,
  );
}

describe("the editor page served by the bridge", () => {
  it("gets the bridge object before its own script runs, and announces itself", async () => {
    const html = await (await context.request.get(harness.address)).text();
    expect(html.indexOf("window.__JUCE__ = {")).toBeGreaterThan(0);
    expect(html.indexOf("window.__JUCE__ = {")).toBeLessThan(html.indexOf('<script type="module"'));

    page = await context.newPage();
    const warnings: string[] = [];
    page.on("console", (m) => void (m.type() === "warning" && warnings.push(m.text())));
    await page.goto(harness.address);
    await harness.waitForLine((l) => l === "event REACT_READY {}");
    expect(await page.title()).toBe("ui");
    expect(await page.evaluate(() => window.__JUCE__.initialisationData.__juce__functions)).toEqual(["echo", "never"]);
    expect(warnings.filter((w) => w.includes("__JUCE__"))).toEqual([]);
  });

  it("hands an event to its native listener with its payload", async () => {
    const p = await openConnected();
    const payload = { nodeId: "macro-1", value: 0.25, text: "ü 'quoted' \"double\" </script> \u2028", list: [1, null, true] };
    await p.evaluate((pl) => window.__JUCE__.backend.emitEvent("TEST_EVENT", pl), payload);
    await harness.waitForLine((l) => l.startsWith("event TEST_EVENT "));
    expect(harness.events("TEST_EVENT")).toEqual([payload]);
  });

  it("keeps messages posted before the socket opens, in order", async () => {
    page = await context.newPage();
    await page.goto(harness.address + "fixtures/early.html");
    await harness.waitForLine((l) => l === 'event EARLY_EVENT {"i": 49}');
    expect(harness.events("EARLY_EVENT")).toEqual(Array.from({ length: 50 }, (_, i) => ({ i })));
  });

  it("resolves a native function's promise with its result", async () => {
    const p = await openConnected("fixtures/native.html");
    await p.waitForFunction(() => window.libraryLoaded === true);
    const result = await p.evaluate(() => window.getNativeFunction("echo")(1, "two", { three: [3] }));
    expect(result).toEqual([1, "two", { three: [3] }]);
    const never = await p.evaluate(() =>
      Promise.race([window.getNativeFunction("never")(), new Promise((r) => setTimeout(() => r("pending"), 300))]),
    );
    expect(never).toBe("pending");
  });

  it("runs scripts from the native side in the order sent, a large one among them", async () => {
    const p = await openConnected();
    harness.send("scripts 7 2000000");
    await p.waitForFunction(() => window.__order?.length === 7);
    await expect.poll(() => p.evaluate(() => window.__order)).toEqual([0, 1, 2, 3, 4, 5, 6]);

    harness.send("eval document.title");
    await harness.waitForLine((l) => l === 'result "ui"');
    harness.send("eval noSuchFunction()");
    await harness.waitForLine((l) => l.startsWith("error 1 ") && l.includes("noSuchFunction"));
  });

  it("loads the page afresh when it falls too far behind what the native side sends", async () => {
    const p = await openReady();
    await p.evaluate(() => void (window.__news = "before"));
    const since = harness.lines.length;
    // The page takes nothing for a few seconds (a script keeps its thread
    // busy) while far more than the bridge holds for a page is sent to it.
    harness.send("eval (() => { const end = Date.now() + 8000; while (Date.now() < end); })()");
    harness.send("scripts 160 1048576 1048576");
    await harness.waitForLine((l) => l === "event REACT_READY {}", 60_000, since);
    expect(await p.evaluate(() => window.__news)).toBeUndefined();
    const marker = `afresh${Math.random()}`;
    harness.send(`eval "${marker}"`);
    await harness.waitForLine((l) => l === `result "${marker}"`, 15_000, since);
  });

  it("takes one script larger than what may wait for it without loading afresh", { timeout: 150_000 }, async () => {
    const p = await openConnected();
    await p.evaluate(() => void (window.__news = "kept"));
    const since = harness.lines.length;
    // The page takes nothing for a few seconds while a script of 70 MB,
    // more than may wait for a page, and small ones around it are sent.
    harness.send("eval (() => { const end = Date.now() + 3000; while (Date.now() < end); })()");
    harness.send("scripts 5 70000000 1000");
    await p.waitForFunction(() => window.__order?.length === 5, undefined, { timeout: 120_000 });
    expect(await p.evaluate(() => window.__order)).toEqual([0, 1, 2, 3, 4]);
    expect(await p.evaluate(() => window.__news)).toBe("kept");
    expect(harness.lines.slice(since)).not.toContain("event REACT_READY {}");
  });

  it("loads afresh once, not again when it falls behind within a minute of that", { timeout: 150_000 }, async () => {
    const p = await openReady();
    const errors: string[] = [];
    p.on("console", (m) => void (m.type() === "error" && errors.push(m.text())));
    const fallBehind = () => {
      harness.send("eval (() => { const end = Date.now() + 8000; while (Date.now() < end); })()");
      harness.send("scripts 160 1048576 1048576");
    };
    let since = harness.lines.length;
    fallBehind();
    await harness.waitForLine((l) => l === "event REACT_READY {}", 60_000, since);
    let marker = `afresh${Math.random()}`;
    harness.send(`eval "${marker}"`);
    await harness.waitForLine((l) => l === `result "${marker}"`, 15_000, since);

    await p.evaluate(() => void (window.__news = "still here"));
    fallBehind();
    await expect.poll(() => errors.some((e) => e.includes("fell behind again")), { timeout: 60_000 }).toBe(true);
    expect(await p.evaluate(() => window.__news)).toBe("still here");
    since = harness.lines.length;
    // Loaded by hand, it connects again.
    await p.reload();
    await harness.waitForLine((l) => l === "event REACT_READY {}", 60_000, since);
    marker = `again${Math.random()}`;
    harness.send(`eval "${marker}"`);
    await harness.waitForLine((l) => l === `result "${marker}"`, 15_000, since);
  });

  it("delivers native events to the page's backend listeners", async () => {
    const p = await openConnected();
    await p.evaluate(() => window.__JUCE__.backend.addEventListener("nativeNews", (x) => (window.__news = x)));
    harness.send('emit nativeNews {"n": [1, 2], "s": "</script>"}');
    await p.waitForFunction(() => window.__news !== undefined);
    await expect.poll(() => p.evaluate(() => window.__news)).toEqual({ n: [1, 2], s: "</script>" });
  });
});

describe("a second page on the editor's address", () => {
  it("says the editor is open in another window and sends nothing, then or later", async () => {
    const first = await openReady();
    const since = harness.lines.length;
    const second = await context.newPage();
    try {
      await second.goto(harness.address);
      const note = second.locator("#bridge-elsewhere");
      await expect.poll(() => note.textContent(), { timeout: 15_000 }).toBe("The editor is open in another window");
      await expect.poll(() => note.isVisible()).toBe(true);

      // What the second page sends, while the first is open and after it has
      // closed, never reaches the native side; a page opened afterwards does.
      await second.evaluate(() => window.__JUCE__.backend.emitEvent("TEST_EVENT", { from: "second", when: "beside" }));
      await first.close();
      page = undefined;
      await second.evaluate(() => window.__JUCE__.backend.emitEvent("TEST_EVENT", { from: "second", when: "after" }));
      const third = await openConnected();
      await third.evaluate(() => window.__JUCE__.backend.emitEvent("TEST_EVENT", { from: "third" }));
      await harness.waitForLine((l) => l.startsWith("event TEST_EVENT") && l.includes("third"), 15_000, since);
      await harness.waitForLine((l) => l === "event REACT_READY {}", 60_000, since);
      const arrived = harness.lines.slice(since);
      expect(arrived.filter((l) => l.startsWith("event TEST_EVENT") && l.includes("second"))).toEqual([]);
      // The second page's own start never arrived either: one REACT_READY,
      // the third page's.
      expect(arrived.filter((l) => l === "event REACT_READY {}")).toHaveLength(1);
      await expect.poll(() => second.locator("#bridge-elsewhere").isVisible()).toBe(true);
    } finally {
      await second.close();
    }
  });
});

describe("the bridge lets no one else in", () => {
  it("refuses requests without the token or from another origin", async () => {
    const base = `http://127.0.0.1:${harness.port}/`;
    expect((await context.request.get(base)).status()).toBe(403);
    expect((await context.request.get(base + "0".repeat(32) + "/")).status()).toBe(403);
    const foreign = await context.request.get(harness.address, { headers: { Origin: "http://attacker.example" } });
    expect(foreign.status()).toBe(403);
    expect((await context.request.get(harness.address)).status()).toBe(200);
  });

  it("refuses sockets without the token or from a foreign page, and turns away a second while the page holds one", async () => {
    const socketUrl = harness.address.replace("http://", "ws://") + "__bridge__";
    const p = await openConnected();
    expect(await socketOpens(p, `ws://127.0.0.1:${harness.port}/__bridge__`)).toBe(false);
    expect(await socketEnd(p, socketUrl)).toEqual({ opened: true, code: 4001 });

    const stranger = await context.newPage();
    await stranger.goto("data:text/html,<title>elsewhere</title>");
    await p.close();
    page = undefined;
    expect(await socketOpens(stranger, socketUrl)).toBe(false);
    await stranger.close();
  });
});
