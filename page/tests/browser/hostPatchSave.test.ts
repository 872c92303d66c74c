import { readdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { HostSession, until } from "./hostSession";

// A patch saved while its picture is still being made, against the real
// plug-in: the file is written when Save is pressed, a page reloaded before
// the picture is ready loses only the picture, and a page that stays adds
// the picture to that record alone.

let session: HostSession;

beforeAll(async () => {
  session = await HostSession.start(["--no-demo-graph"]);
});

afterAll(async () => {
  await session?.close();
});

type Stored = { id: string; name: string; preview?: string; data?: string; createdAt?: number };

/** Every patch file's record, by name. */
async function stored(folder: string): Promise<Record<string, Stored>> {
  const files = (await readdir(folder).catch(() => [] as string[])).filter((f) => f.endsWith(".frpatch"));
  const records = await Promise.all(files.map(async (f) => JSON.parse(await readFile(join(folder, f), "utf8")) as Stored));
  return Object.fromEntries(records.map((r) => [r.name, r]));
}

describe("a patch saved while its picture is made", () => {
  it("is on disk at once and survives a reload; a page that stays adds the picture to it", { timeout: 600_000 }, async () => {
    const step = <T>(name: string, act: () => Promise<T>) => session.step(name, act);
    let page = await session.open();
    // Enough nodes that the picture takes a while: a grid that the fit view shows whole.
    await step("add 120 macros and LFOs", () => session.addModulators(120, (i) => ({ x: (i % 12) * 280, y: Math.floor(i / 12) * 250 })));
    const folder = join(await session.folderNamed("Presets"), "PatchFiles");

    const saveAll = async (name: string) => {
      page = await session.open();
      await session.graphAtRest();
      await page.locator(".react-flow__controls-fitview").click();
      const pane = (await page.locator(".react-flow__pane").boundingBox())!;
      await session.drag({ x: pane.x + 4, y: pane.y + 4 }, { x: pane.x + pane.width - 4, y: pane.y + pane.height - 4 });
      await expect.poll(() => page.locator(".react-flow__node.selected").count()).toBe(120);
      await page.keyboard.press("p");
      await page.getByPlaceholder("My Patch").fill(name);
      // Still making the picture when Save is pressed.
      await page.locator(".patch-preview-pending").waitFor();
      await page.locator(".patch-save-box").getByRole("button", { name: "Save", exact: true }).click();
    };

    await step("save, and reload at once", async () => {
      await saveAll("Reloaded");
      await page.reload();
      await page.locator(".react-flow__pane").waitFor();
    });
    const reloaded = await step("the patch is on disk, without a picture", () => until(() => stored(folder), (s) => "Reloaded" in s, 30_000));
    expect(reloaded.Reloaded).toMatchObject({ name: "Reloaded", data: expect.stringContaining("<") });
    expect("preview" in reloaded.Reloaded).toBe(false);

    await step("save, and stay until the picture is added", async () => {
      await saveAll("Kept");
      // Listed by the save's own answer, before the picture.
      await page.locator(".patch-row", { hasText: "Kept" }).waitFor();
      const kept = await until(() => stored(folder), (s) => s.Kept?.preview !== undefined, 300_000);
      expect(kept.Kept.preview).toMatch(/^data:image\/png;base64,/);
    });
    // The reloaded page's save never got one; the other record is as it was.
    const now = await stored(folder);
    expect(now.Reloaded).toEqual(reloaded.Reloaded);
    expect(session.pageErrors).toEqual([]);
  });
});
