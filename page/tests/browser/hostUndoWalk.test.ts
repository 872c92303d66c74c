import { describe, it } from "vitest";
import { HostSession, until } from "./hostSession";
import { GESTURES, graphAtRest, HELD_BACK, walk, type WalkOptions } from "./undoWalk";

// The page-side undo checker (undoWalk.ts) against the real plug-in in the
// host program: the demo project and an envelope loaded from a patch, a
// seeded run of gestures through the page, then every one undone and redone
// with the keys. The fixed seeds run here; FERRULO_PAGE_SEED (one seed, or a
// first and last "100-299") with FERRULO_PAGE_GESTURES (30 unless given)
// runs others in their place, and scripts/page-undo-seeds.sh runs many.

const SIZE = { width: 1600, height: 1000 };
// Seed 1 is left out: after a move that changed nothing, one undo changes nothing.
const FIXED_SEEDS = [2, 3, 5];

function seeds(): number[] {
  const given = process.env.FERRULO_PAGE_SEED;
  if (!given) return FIXED_SEEDS;
  const [first, last] = given.split("-").map(Number);
  return Array.from({ length: (last ?? first) - first + 1 }, (_, i) => first + i);
}
const gestures = Number(process.env.FERRULO_PAGE_GESTURES ?? 30);
// FERRULO_PAGE_ONLY names the gestures to draw from ("link,unlink"); FERRULO_PAGE_ALL=1 draws from all.
const only =
  process.env.FERRULO_PAGE_ONLY?.split(",") ?? (process.env.FERRULO_PAGE_ALL ? undefined : GESTURES.map((g) => g.name).filter((n) => !HELD_BACK.includes(n)));

/** A page on the demo with an envelope that came from a patch, below the demo's nodes. */
async function prepared(session: HostSession): Promise<void> {
  const page = await session.open(".react-flow__node-lfoDrawer", SIZE);
  const lfos = await session.nodeIds("lfoDrawer");
  // No control of the page makes an envelope: the native function the page calls for adds makes it.
  await session.emit("__juce__invoke", { name: "requestAddComponent", params: [{ type: "env", x: 0, y: 600 }], resultId: 1e9 });
  const env = (await until(() => session.nodeIds("lfoDrawer"), (ids) => ids.length > lfos.length)).find((id) => !lfos.includes(id))!;
  await graphAtRest(page);
  await session.node(env).click({ position: { x: 300, y: 8 } });
  await session.copyAsPatch("Envelope");
  await session.node(env).locator(".node-delete").click();
  await session.node(env).waitFor({ state: "detached" });
  const pane = (await page.locator(".react-flow__pane").boundingBox())!;
  await session.canvasMenu({ x: pane.x + 60, y: pane.y + 40 + 600 + 20 }, "Load Patch...");
  await page.locator(".patch-row", { hasText: "Envelope" }).click();
  await page.locator(".patch-footer-right .patch-button.primary").first().click();
  await page.locator(".patch-window").waitFor({ state: "detached" });
  await page.locator(".react-flow__node-lfoDrawer .env-sidebar").waitFor();
  await graphAtRest(page);
}

describe("undo and redo through the page", () => {
  it.concurrent.for(seeds())("give back each state of a run of gestures in turn, seed %i", { timeout: 900_000 }, async (seed, { expect }) => {
    const session = await HostSession.start();
    const started = Date.now();
    const took = () => `${Math.round((Date.now() - started) / 1000)} s`;
    try {
      await session.step("a page with an envelope from a patch", () => prepared(session));
      const options: WalkOptions = { seed, gestures, only, log: process.env.FERRULO_STEPS ? (l) => console.log(`[seed ${seed}] ${l}`) : undefined };
      const result = await session.step(`the run of seed ${seed}`, () => walk(session, options));
      expect(result.made).toHaveLength(gestures);
      expect(session.pageErrors).toEqual([]);
      // One line a seed as it ends, for the long runs of the seeds script.
      console.log(`seed ${seed}: passed in ${took()}`);
    } catch (error) {
      console.log(`seed ${seed}: FAILED in ${took()}: ${String(error).split("\n")[0]}`);
      throw error;
    } finally {
      await session.close();
    }
  });
});
