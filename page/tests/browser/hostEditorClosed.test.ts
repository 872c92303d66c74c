import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { HostSession } from "./hostSession";

// A page whose editor goes away: the host program loads another state into a
// fresh instance of the plug-in (which prints a new address), or quits. The
// page left on the old address says that the editor has closed and sends
// nothing, while a reload of the one open page still opens the editor.

let session: HostSession;
let files: string;

beforeAll(async () => {
  files = await mkdtemp(join(tmpdir(), "ferrulo-closed-"));
  session = await HostSession.start();
});

afterAll(async () => {
  await session?.close();
  await rm(files, { recursive: true, force: true });
});

const closedNote = (page: Page) => page.locator("#bridge-closed");
const noNotices = (page: Page) => page.locator("#bridge-closed, #bridge-elsewhere").count();

/** Sockets the page opens from now on. */
function socketsOpened(page: Page): () => number {
  let count = 0;
  page.on("websocket", () => void count++);
  return () => count;
}

describe("a page whose editor has closed", () => {
  it("says so when the host program loads another state, and sends nothing from then on", async () => {
    const page = await session.open(".react-flow__node-lfoDrawer");
    const opened = socketsOpened(page);
    await expect.poll(() => noNotices(page)).toBe(0);

    const saved = join(files, "state.bin");
    await session.command(`save ${saved}`, "saved ");
    const since = session.host.lines.length;
    await session.command(`load ${saved}`, "loaded ");
    const address = await session.host.nextAddress(since);
    expect(address).not.toBe(page.url());

    await expect.poll(() => closedNote(page).isVisible()).toBe(true);
    await expect.poll(() => closedNote(page).textContent()).toContain("The editor has closed");
    await expect.poll(() => closedNote(page).textContent()).toContain("prints a new address");
    // Over everything the page shows: a click in the canvas meets the notice.
    const hit = await page.evaluate(() => document.elementFromPoint(650, 400)?.closest("#bridge-closed") !== null);
    expect(hit).toBe(true);

    // What the page would send goes nowhere, through no socket, old or new.
    const sentBefore = session.sent.length;
    await page.keyboard.press("Control+z");
    await page.keyboard.press("g");
    await page.evaluate(() => {
      const backend = (window as unknown as { __JUCE__: { backend: { emitEvent: (id: string, payload: unknown) => void } } }).__JUCE__.backend;
      backend.emitEvent("REACT_READY", {});
      backend.emitEvent("GET_GLOBAL_SETTINGS", {});
    });
    // A round trip through the page's own script: what it sent before this has left it.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
    expect(session.sent.slice(sentBefore)).toEqual([]);
    expect(opened()).toBe(0);
    expect(session.pageErrors).toEqual([]);
  });

  it("lets a reload of the only page open the editor again, and says it has closed when the program quits", async () => {
    const page = await session.open(".react-flow__node-lfoDrawer");
    const ready = session.events("REACT_READY").length;
    await page.reload();
    await page.locator(".react-flow__node-lfoDrawer").first().waitFor();
    await page.locator(".slot-row").first().waitFor({ state: "attached" });
    await expect.poll(() => session.events("REACT_READY").length).toBe(ready + 1);
    await expect.poll(() => noNotices(page)).toBe(0);

    await session.host.stop();
    await expect.poll(() => closedNote(page).isVisible()).toBe(true);
    await expect.poll(() => page.locator("#bridge-elsewhere").count()).toBe(0);
  });
});
