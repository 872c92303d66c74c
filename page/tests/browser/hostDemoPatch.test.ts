import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { elements, HostSession, until } from "./hostSession";

// A patch of the demo's LFO with both its links and knobs, loaded onto new
// tracks: each effect the patch names by the name REAPER lists it under
// ("VST3: SimGain (Simulated Audio)", "JS: Demo Tremolo") is added again to
// its new track, and every knob comes back on it.

let session: HostSession;

beforeAll(async () => {
  session = await HostSession.start();
});

afterAll(async () => {
  await session?.close();
});

const knobTargets = () => session.knobTargets(true);

describe("a patch of the demo's LFO", () => {
  it("loads whole onto new tracks: the drums' and the bass's effects, both knobs and both links", async () => {
    const page = await session.open(".react-flow__node-lfoDrawer");
    const xml = await session.state();
    const lfo = elements(xml, /^LFO\d+$/)[0].attrs.id;
    const knobs = elements(xml, /^Param\d+$/).filter((e) => e.attrs.id.startsWith("knob-"));
    const pan = knobs.find((k) => k.attrs.Text === "Pan")!.attrs.id;
    const depth = knobs.find((k) => k.attrs.Text === "Depth (%)")!.attrs.id;
    const before = await knobTargets();
    expect(before).toEqual([
      "Cutoff: 2 Pad / VST3: SimFilter (Simulated Audio) / Cutoff",
      "Depth (%): 4 Bass / JS: Demo Tremolo / Depth (%)",
      "Pan: 3 Drums / VST3: SimGain (Simulated Audio) / Pan",
    ]);

    // The LFO, its two links and both knobs, selected with a box.
    const first = (await session.node(lfo).boundingBox())!;
    const last = (await session.node(depth).boundingBox())!;
    await session.drag({ x: first.x - 20, y: first.y - 20 }, { x: last.x + last.width + 20, y: last.y + last.height + 20 });
    const selected = () =>
      page.evaluate(() => [...document.querySelectorAll(".react-flow__node.selected")].map((n) => n.getAttribute("data-id")));
    await expect.poll(async () => (await selected()).length).toBe(5);
    expect(await selected()).toEqual(expect.arrayContaining([lfo, pan, depth]));

    await session.canvasMenu({ x: 700, y: 700 }, "Save Patch...");
    await page.getByPlaceholder("My Patch").fill("Demo Wobble");
    await page.locator(".patch-save-box").getByRole("button", { name: "Save", exact: true }).click();
    await page.locator(".patch-row", { hasText: "Demo Wobble" }).click();
    await page.getByRole("button", { name: "Load (new track)" }).click();

    const loaded = await until(knobTargets, (k) => k.length === 5);
    expect(loaded).toEqual(
      [
        ...before,
        "Depth (%): 7 Bass / JS: Demo Tremolo / Depth (%)",
        "Pan: 6 Drums / VST3: SimGain (Simulated Audio) / Pan",
      ].sort(),
    );
    const tracks = await session.tracks();
    // After the demo's last track, "Tone".
    expect(tracks.slice(6).map((t) => `${t.name}: ${t.fx.map((f) => f.name).join(", ")}`)).toEqual([
      "Drums: VST3: SimGain (Simulated Audio)",
      "Bass: JS: Demo Tremolo",
    ]);
    const state = await session.state();
    expect(elements(state, /^LFO\d+$/)).toHaveLength(2);
    expect(elements(state, /^Param\d+$/).filter((e) => e.attrs.id.startsWith("control-"))).toHaveLength(5);
  });
});
