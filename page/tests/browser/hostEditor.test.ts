import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { elements, HostSession, until } from "./hostSession";
import { installBenchTools, ratio } from "../bench/inPage";

// The demo project's editor page with the real plug-in in the host program:
// what the native side tells the page finds the page ready for it, and how
// soon "Save Patch..." shows its dialog.

let session: HostSession;

beforeAll(async () => {
  session = await HostSession.start();
});

afterAll(async () => {
  await session?.close();
});

/** The attributes of the demo LFO's Props (the only element with a "rate"). */
const lfoProps = async () => elements(await session.state(), /^Props$/).find((e) => e.attrs.rate !== undefined)?.attrs ?? {};

describe("the demo project's editor page", () => {
  it("switches the LFO to synced divisions without a page error, and saves each", async () => {
    const page = await session.open(".react-flow__node-lfoDrawer .lfo-sync-mode");
    const lfo = page.locator(".react-flow__node-lfoDrawer").first();
    await expect.poll(() => lfoProps()).toMatchObject({ mode: "FREE", rate: "Bar" });
    await lfo.locator(".lfo-sync-mode button", { hasText: "SYNC" }).click();
    expect(await until(lfoProps, (props) => props.mode === "SYNC")).toMatchObject({ mode: "SYNC", rate: "Bar" });
    for (const division of ["1/8", "1/4T"]) {
      await lfo.locator(".lfo-sync-rate").click();
      await page.locator(".lfo-rate-entry", { hasText: new RegExp(`^${division.replace("/", "\\/")}$`) }).click();
      expect(await until(lfoProps, (props) => props.rate === division)).toMatchObject({ mode: "SYNC", rate: division });
      await expect.poll(() => lfo.locator(".lfo-sync-rate").textContent()).toBe(division);
    }
    // The native side's scripts reach the page in order: once the touched
    // parameter has arrived, so has everything the rate changes sent.
    await session.param("Drums", 1, 1, "touch");
    await page.waitForFunction(() => JSON.stringify(window.__lastTouchedParam ?? "").includes("Mid Gain"));
    expect(session.pageErrors).toEqual([]);
  });

  it("shows the save dialog soon after P, then takes the selection's preview and saves it with the patch", async () => {
    const page = await session.open(".react-flow__node-lfoDrawer");
    // Every node of the demo graph, selected with a box from the empty canvas at their top left.
    await session.graphAtRest();
    const boxes = await page.locator(".react-flow__node").evaluateAll((nodes) => nodes.map((n) => n.getBoundingClientRect().toJSON()));
    const left = Math.min(...boxes.map((b) => b.left));
    const top = Math.min(...boxes.map((b) => b.top));
    const right = Math.max(...boxes.map((b) => b.right));
    const bottom = Math.max(...boxes.map((b) => b.bottom));
    await session.drag({ x: left - 10, y: top - 10 }, { x: Math.min(right + 10, 1295), y: Math.min(bottom + 10, 742) });
    await expect.poll(() => page.locator(".react-flow__node.selected").count()).toBe(boxes.length);

    // The time from the key to the first frame with the dialog in it.
    const shown = page.evaluate(
      () =>
        new Promise<number>((resolve) => {
          const watch = () => (document.querySelector(".patch-save-box") ? resolve(Date.now()) : requestAnimationFrame(watch));
          requestAnimationFrame(watch);
        }),
    );
    const pressed = Date.now();
    await page.keyboard.press("p");
    const ms = (await shown) - pressed;
    // A figure, not a check: against the benchmarks' reference loop timed in the same page.
    await installBenchTools(page);
    const reference = await page.evaluate(() => window.__benchTools.referenceMs());
    console.log(
      `Save Patch... on the demo graph (${boxes.length} nodes selected): the dialog ${ms} ms after the key, ` +
        `${ratio(ms, reference)} x the reference loop (${reference.toFixed(3)} ms)`,
    );

    await page.getByPlaceholder("My Patch").fill("Demo Graph");
    await page.locator(".patch-save-box").getByRole("button", { name: "Save", exact: true }).click();
    await page.locator(".patch-row", { hasText: "Demo Graph" }).click();
    const preview = page.locator(".patch-preview img");
    await preview.waitFor();
    const size = await preview.evaluate((img: HTMLImageElement) => [img.naturalWidth, img.naturalHeight]);
    expect(size[0]).toBeGreaterThan(100);
    expect(size[1]).toBeGreaterThan(50);
    const shots = process.env.FERRULO_SHOTS;
    if (shots) {
      const png = await preview.evaluate((img: HTMLImageElement) => img.src.slice(img.src.indexOf(",") + 1));
      await mkdir(shots, { recursive: true });
      await writeFile(join(shots, "patch-preview-demo.png"), Buffer.from(png, "base64"));
    }
    await page.keyboard.press("Escape");
  });
});
