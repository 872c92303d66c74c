import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { elements, HostSession, until } from "./hostSession";

// A third party's effect whose vendor and parameter names hold quotes,
// backslashes, line breaks, U+2028 and markup, added to a track in the host
// program's project and captured into the real plug-in's editor page: the
// names appear exactly and no script in them runs.

const FX_NAME =
  "VST3: SimOddNames (Odd \"Quotes\" 'n' \\Back\\slash\nLine\u2028Sep </script><script>window.__oddNames = 1</script>)";
const PARAMS = [
  "Cut\"off' \\ </script><img src=x onerror=\"window.__oddNames = 2\">",
  "Line 1\nLine 2\u2028Line 3 \\\" ${window.__oddNames = 3}",
];

declare global {
  interface Window {
    __oddNames?: number;
  }
}

let session: HostSession;

beforeAll(async () => {
  session = await HostSession.start(["--no-demo-graph"]);
});

afterAll(async () => {
  await session?.close();
});

describe("hostile effect and parameter names", () => {
  it("shows them exactly, in the menu, on the knobs and in the state, and runs none of them", async () => {
    const added = await session.command("add-fx Bass SimOddNames", "fx ");
    expect(JSON.parse(added.slice("fx Bass 1 ".length))).toBe(FX_NAME);
    const page = await session.open(".react-flow__pane");
    const knobs: string[] = [];
    for (const [index, name] of PARAMS.entries()) {
      await session.param("Bass", 1, index, "touch");
      await page.waitForFunction((expected) => window.__lastTouchedParam === expected, `${FX_NAME}: ${name}`);
      await page.mouse.click(200 + 300 * index, 300, { button: "right" });
      const item = page.locator(".canvas-menu-item").nth(3);
      await expect.poll(() => item.textContent()).toBe(`Add ${FX_NAME}: ${name}`);
      await item.click();
      const ids = await until(
        () => session.nodeIds("knob"),
        (list) => list.length === index + 1,
      );
      knobs.push(ids.find((id) => !knobs.includes(id))!);
    }

    const stored = elements(await session.state(), /^Param\d+$/);
    expect(stored.map((e) => [e.attrs.Name, e.attrs.Text])).toEqual(PARAMS.map((name) => [FX_NAME, name]));
    for (const [index, id] of knobs.entries())
      await expect.poll(() => session.node(id).locator(".knob-node-label").textContent()).toBe(PARAMS[index]);
    expect(await page.evaluate(() => window.__oddNames)).toBeUndefined();
    expect(await page.locator("img[src=x]").count()).toBe(0);

    // A reload builds the page from the exported document alone.
    await page.reload();
    await session.node(knobs[1]).waitFor();
    for (const [index, id] of knobs.entries())
      await expect.poll(() => session.node(id).locator(".knob-node-label").textContent()).toBe(PARAMS[index]);
    expect(await page.evaluate(() => window.__oddNames)).toBeUndefined();
  });
});
