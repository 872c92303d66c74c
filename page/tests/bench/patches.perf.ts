// Saving a large selection as a patch, and opening the patch browser on a
// large library. Figures only: nothing here is asserted on time.
//
// The save, in the built page with the bridge double (a graph of 400 macros,
// knobs and LFOs on a wide grid, most out of view), P pressed with 40 and with
// 160 of them selected; each size three times, each on a fresh page: the
// capture as it is now, paced with each element's computed style copied onto
// it (as before the page's style rules gave the picture its look), and in one
// go (the dialog opening in the same task as the capture, every node drawn at
// once and the picture rendered whole, with computed styles):
//
// patch_dialog_<n>_per_reference  from P until the frame that shows the save
//                                 dialog has been rendered, over the reference
//                                 (the faster of one pass before and one after)
// patch_block_<n>_per_reference   the longest the main thread was busy at a
//                                 stretch (the longest gap between the runs
//                                 of a trivial timer) from P until the
//                                 picture was ready
// patch_ready_<n>_ms              from P until the picture was ready
// ..._paced_..., ..._before_...   the same, paced with computed styles, and
//                                 in one go
// patch_dialog_growth             the dialog's time at 160 over its time at
//                                 40 (at most 1.5)
// patch_block_160_per_before      the block at 160 over the one-go capture's
//                                 (at most 0.1)
// patch_ready_160_per_paced       the time until the picture is ready at 160
//                                 over the paced capture's with computed
//                                 styles (at most 0.5)
//
// The browser, against the real plug-in in the host program: one patch
// saved through the page's "CAPTURE_PATCH_DATA" from a group of 160 macros
// and LFOs, with a picture, about 170 kB, written again as 20 and as 80
// patches of their own into the patch folder; a fresh page opens the browser
// from the top bar:
//
// patch_list_<n>_per_reference    from the click until the frame that shows
//                                 every patch has been rendered (the fastest
//                                 of five, over the fastest reference pass)
// patch_list_<n>_reply_ms         of that, the time until the library
//                                 message arrived in the page
// patch_list_growth               80 patches over 20 (at most 4.5)
// patch_save_listed_160_per_list  the whole group selected, P, a name, and
//                                 from the click on Save until the frame that
//                                 lists the new patch among the 80 (the
//                                 fastest of three, the patch deleted after
//                                 each once its picture was added), over the
//                                 80 patches' listing above (at most 1.5)
import { mkdir, readdir, readFile, rm, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, it } from "vitest";
import { HostSession, until } from "../browser/hostSession";
import { pageSession, type PageSession } from "../browser/staticPage";
import type { useAppStore } from "../../core/store/useAppStore";
import type { previewPacing } from "../../shell/canvas/previewImage";
import { patchSaveGraph } from "../support/canvasNodes";
import { figure, installBenchTools, ratio } from "./inPage";

declare global {
  interface Window {
    __ferruloStore: typeof useAppStore;
    __ferruloPreviewPacing: typeof previewPacing;
  }
}

const SELECTIONS = [40, 160];

type SaveTiming = { dialogMs: number; blockMs: number; readyMs: number; referenceMs: number };

/**
 * How the picture is taken: as now; paced with each element's computed style
 * copied, as before the page's rules gave the look; in one go, as before the
 * work was paced.
 */
type Capture = "now" | "paced" | "before";

/** P on a fresh page with `selected` nodes selected, the picture taken as `capture` says. */
async function timeSave(session: PageSession, selected: number, capture: Capture): Promise<SaveTiming> {
  const page = await session.open();
  try {
    await installBenchTools(page);
    await page.locator(".react-flow__pane").waitFor();
    await page.evaluate((doc) => window.__juceDouble.loadState(doc), patchSaveGraph(selected));
    await page.locator('.react-flow__node[data-id="node-0"]').waitFor();
    await until(
      () => page.evaluate(() => Object.values(window.__ferruloStore.getState().selectedNodeIds).flat().length),
      (n) => n === selected,
    );
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
    return await page.evaluate(async (capture) => {
      window.__ferruloPreviewPacing.oneGo = capture === "before";
      window.__ferruloPreviewPacing.styles = capture === "now" ? "rules" : "computed";
      const tools = window.__benchTools;
      const referenceMs = tools.referenceMs();
      const store = window.__ferruloStore;
      const start = performance.now();
      const block = tools.blockMeter();
      const dialog = new Promise<number>((resolve) => {
        const watch = () => {
          if (document.querySelector(".patch-save-box")) void tools.frameDone().then(() => resolve(performance.now()));
          else requestAnimationFrame(watch);
        };
        requestAnimationFrame(watch);
      });
      const ready = new Promise<void>((resolve) => {
        const stop = store.subscribe((s) => {
          if (s.patchPreviewPending || s.patchPreviewImage === null) return;
          stop();
          resolve();
        });
      });
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "p", code: "KeyP", bubbles: true, cancelable: true }));
      const dialogAt = await dialog;
      await ready;
      const readyMs = performance.now() - start;
      const blockMs = block.stop();
      return { dialogMs: dialogAt - start, blockMs, readyMs, referenceMs: Math.min(referenceMs, tools.referenceMs()) };
    }, capture);
  } finally {
    await page.close();
  }
}

describe("saving a large selection as a patch", () => {
  const session = pageSession();

  it("P with 40 and with 160 nodes selected, now, paced with computed styles and in one go", async () => {
    const now: Record<number, SaveTiming> = {};
    const paced: Record<number, SaveTiming> = {};
    const before: Record<number, SaveTiming> = {};
    for (const selected of SELECTIONS) {
      before[selected] = await timeSave(session, selected, "before");
      paced[selected] = await timeSave(session, selected, "paced");
      now[selected] = await timeSave(session, selected, "now");
      for (const [label, t] of [
        ["", now[selected]],
        ["paced_", paced[selected]],
        ["before_", before[selected]],
      ] as const) {
        figure(`patch_dialog_${label}${selected}_per_reference`, ratio(t.dialogMs, t.referenceMs), `P until the dialog is drawn, ${selected} selected (${t.dialogMs.toFixed(0)} ms)`);
        figure(`patch_block_${label}${selected}_per_reference`, ratio(t.blockMs, t.referenceMs), `the longest block until the picture is ready (${t.blockMs.toFixed(0)} ms)`);
        figure(`patch_ready_${label}${selected}_ms`, t.readyMs.toFixed(0), "P until the picture is ready");
      }
    }
    // Over each other as the paste's figures are: the reference loop itself
    // varies from page to page by up to two times under load.
    const [small, large] = SELECTIONS;
    const growth = (t: Record<number, SaveTiming>) => (t[large].dialogMs / t[small].dialogMs).toFixed(2);
    figure("patch_dialog_growth", growth(now), `${large} selected over ${small} (at most 1.5; ${growth(before)} in one go)`);
    figure("patch_block_160_per_before", (now[large].blockMs / before[large].blockMs).toFixed(3), "the block now over the one-go capture's (at most 0.1)");
    figure("patch_ready_160_per_paced", (now[large].readyMs / paced[large].readyMs).toFixed(3), "until the picture is ready, now over the paced capture with computed styles (at most 0.5)");
  });
});

const LIBRARY_SIZES = [20, 80];
const PATCH_BYTES = 170_000;
const GROUP = 160;
const LIST_ROUNDS = 5;
const SAVE_ROUNDS = 3;

describe("opening the patch browser on a large library, against the real plug-in", () => {
  let session: HostSession;

  beforeAll(async () => {
    session = await HostSession.start(["--no-demo-graph"]);
  });

  afterAll(async () => {
    await session?.close();
  });

  it("20 and 80 patches of about 170 kB", { timeout: 1_200_000 }, async () => {
    let page = await session.open();
    const ids = await session.addModulators(GROUP, (i) => ({ x: (i % 16) * 280, y: Math.floor(i / 16) * 250 }));

    // One patch saved as the page saves one; its picture fills it up to the size.
    const folder = join(await session.folderNamed("Presets"), "PatchFiles");
    const meta = { id: "patch-bench-0", name: "Group", category: "user", tags: ["bench"], author: "User", description: "", favorite: false, createdAt: Date.now() };
    await session.emit("CAPTURE_PATCH_DATA", { nodeIds: ids, meta });
    const file = async () => (await readdir(folder).catch(() => [] as string[])).find((f) => f.endsWith(".frpatch"));
    const saved = await until(file, (f) => f !== undefined, 60_000);
    const record = JSON.parse(await readFile(join(folder, saved!), "utf8")) as Record<string, unknown>;
    const rest = JSON.stringify(record).length;
    const picture = "data:image/png;base64," + Buffer.alloc(Math.max(0, Math.floor(((PATCH_BYTES - rest - 40) * 3) / 4)), 7).toString("base64");

    const listed: Record<number, { ms: number; replyMs: number; referenceMs: number }> = {};
    for (const count of LIBRARY_SIZES) {
      await rm(folder, { recursive: true, force: true });
      await mkdir(folder, { recursive: true });
      for (let i = 0; i < count; i++)
        await writeFile(
          join(folder, `Group ${i + 1}.frpatch`),
          JSON.stringify({ ...record, id: `patch-bench-${i}`, name: `Group ${i + 1}`, preview: picture }, null, 2),
        );
      const timings: { ms: number; replyMs: number; referenceMs: number }[] = [];
      for (let round = 0; round < LIST_ROUNDS; round++) {
        page = await session.open();
        await installBenchTools(page);
        await session.graphAtRest();
        const timing = await page.evaluate(async (count) => {
          const tools = window.__benchTools;
          const referenceMs = tools.referenceMs();
          let replyAt = 0;
          window.addEventListener("patchesLoaded", () => (replyAt = replyAt || performance.now()), { capture: true });
          const start = performance.now();
          (document.querySelector('[title="Patch Browser (P)"]') as HTMLElement).click();
          await new Promise<void>((resolve) => {
            const watch = () => {
              if (document.querySelectorAll(".patch-row").length === count) void tools.frameDone().then(() => resolve());
              else requestAnimationFrame(watch);
            };
            requestAnimationFrame(watch);
          });
          return { ms: performance.now() - start, replyMs: replyAt - start, referenceMs };
        }, count);
        timings.push(timing);
      }
      const fastest = timings.reduce((a, b) => (b.ms < a.ms ? b : a));
      const best = { ...fastest, referenceMs: Math.min(...timings.map((t) => t.referenceMs)) };
      listed[count] = best;
      figure(`patch_list_${count}_per_reference`, ratio(best.ms, best.referenceMs), `${count} patches of ${(PATCH_BYTES / 1000).toFixed(0)} kB listed (${best.ms.toFixed(0)} ms)`);
      figure(`patch_list_${count}_reply_ms`, best.replyMs.toFixed(0), "of that, until the library message arrived");
    }
    const [small, large] = LIBRARY_SIZES.map((n) => listed[n].ms);
    figure("patch_list_growth", (large / small).toFixed(2), `${LIBRARY_SIZES[1]} patches over ${LIBRARY_SIZES[0]} (at most 4.5)`);

    // Save pressed on the whole group, in the larger library, until the new
    // patch is listed: the picture is still being made then.
    const count = LIBRARY_SIZES.at(-1)!;
    const saves: number[] = [];
    for (let round = 0; round < SAVE_ROUNDS; round++) {
      page = await session.open();
      await installBenchTools(page);
      await session.graphAtRest();
      await page.locator(".react-flow__controls-fitview").click();
      const pane = (await page.locator(".react-flow__pane").boundingBox())!;
      await session.drag({ x: pane.x + 4, y: pane.y + 4 }, { x: pane.x + pane.width - 4, y: pane.y + pane.height - 4 });
      await until(() => page.locator(".react-flow__node.selected").count(), (n) => n === GROUP);
      await page.keyboard.press("p");
      const name = `Saved ${round + 1}`;
      await page.getByPlaceholder("My Patch").fill(name);
      await until(() => page.locator(".patch-row").count(), (n) => n === count, 120_000);
      saves.push(
        await page.evaluate(async (name) => {
          const tools = window.__benchTools;
          const start = performance.now();
          (document.querySelector(".patch-save-box .patch-button.primary") as HTMLElement).click();
          await new Promise<void>((resolve) => {
            const watch = () => {
              if ([...document.querySelectorAll(".patch-row-name")].some((e) => e.textContent === name)) void tools.frameDone().then(() => resolve());
              else requestAnimationFrame(watch);
            };
            requestAnimationFrame(watch);
          });
          return performance.now() - start;
        }, name),
      );
      // Its picture added, the library back to its size for the next round.
      const file = join(folder, `${name}.frpatch`);
      await until(() => readFile(file, "utf8").catch(() => ""), (text) => text.includes('"preview"'), 300_000);
      await rm(file);
    }
    const saveMs = Math.min(...saves);
    figure(
      "patch_save_listed_160_per_list",
      (saveMs / listed[count].ms).toFixed(2),
      `Save on ${GROUP} selected nodes until the patch is listed among ${count} (${saveMs.toFixed(0)} ms) over that listing alone (at most 1.5)`,
    );
  });
});
