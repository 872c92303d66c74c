import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Harness } from "./harness";
import { elements, HostSession, until } from "./hostSession";

// Knobs name their parameters by track, effect and parameter index, and
// REAPER's track list changes under them: the plug-in's own slot tracks are
// deleted and made again around an undo of "Clear Canvas", and the user
// inserts, deletes and moves tracks. Whatever happened in between, an undo
// gives every knob back its own track's parameter. The demo project in the
// host program; REAPER's side read through its commands.

let session: HostSession;

beforeAll(async () => {
  session = await HostSession.start();
});

afterAll(async () => {
  await session?.close();
});

const knobTargets = (of = session) => of.knobTargets();
const same = (a: string[], b: string[]) => JSON.stringify(a) === JSON.stringify(b);
const near = (a: number, b: number) => Math.abs(a - b) < 0.005;

describe("knobs after REAPER's track list changed", () => {
  it("clears the canvas, inserts a track and undoes: every knob is back on its own parameter, and only that moves", async () => {
    const page = await session.open(".react-flow__node-macro");
    const before = await knobTargets();
    expect(before).toEqual([
      "Cutoff: Pad / VST3: SimFilter (Simulated Audio) / Cutoff",
      "Depth (%): Bass / JS: Demo Tremolo / Depth (%)",
      "Pan: Drums / VST3: SimGain (Simulated Audio) / Pan",
    ]);
    const cutoff = await session.param("Pad", 0, 0);
    const gain = await session.param("Drums", 0, 0);

    await page.getByTitle("Clear Canvas").click();
    await page.getByRole("button", { name: "Clear All" }).click();
    expect(await until(knobTargets, (k) => k.length === 0)).toEqual([]);
    await session.command("insert-track 2 Extra", "inserted track");

    await page.getByTitle("Undo (Ctrl+Z)").click();
    expect(await until(knobTargets, (k) => same(k, before))).toEqual(before);
    expect(await until(() => session.param("Pad", 0, 0), (v) => near(v, cutoff))).toBeCloseTo(cutoff, 2);
    expect(await session.sample("Drums", 0, 0, 5, 100)).toEqual(Array(5).fill(gain));

    // Redo clears again; a second undo, after a track moved, brings all back.
    await page.getByTitle("Redo (Ctrl+Y)").click();
    expect(await until(knobTargets, (k) => k.length === 0)).toEqual([]);
    await session.command("move-track Bass 2", "moved track");
    await page.getByTitle("Undo (Ctrl+Z)").click();
    expect(await until(knobTargets, (k) => same(k, before))).toEqual(before);
    expect(await session.sample("Drums", 0, 0, 5, 100)).toEqual(Array(5).fill(gain));
  });
});

describe("a value typed into a knob", () => {
  // The demo's Cutoff knob, which the macro at 0.4 modulates at a depth of 0.5.
  it("becomes its base as its value field shows it, under the macro's modulation, and one undo gives the parameter back and keeps the knob", async () => {
    const page = await session.open(".react-flow__node-macro");
    const cutoff = () => session.param("Pad", 0, 0);
    const before = await cutoff();
    const base = Number(elements(await session.state(), /^Param\d+$/).find((e) => e.attrs.Text === "Cutoff")?.attrs.BaseValue);
    const modulation = before - base;
    expect(modulation).toBeCloseTo(0.2, 2);

    // Stored without a range, it takes the typed frequency as the filter's
    // display reads it: 1000 Hz, log(1000 / 20) / log(20000 / 20) up.
    const knob = page.locator(".react-flow__node-knob", { hasText: "Cutoff" });
    await knob.locator(".node-value").click();
    const field = knob.locator(".node-value-input");
    await field.fill("1000");
    await field.press("Enter");
    const typed = Math.log(1000 / 20) / Math.log(20000 / 20);
    expect(await until(cutoff, (v) => near(v, typed + modulation))).toBeCloseTo(typed + modulation, 2);
    await expect.poll(() => knob.locator(".node-value").textContent()).toMatch(/^1000(\.0)? Hz$/);

    await page.getByTitle("Undo (Ctrl+Z)").click();
    expect(await until(cutoff, (v) => near(v, before))).toBeCloseTo(before, 2);
    expect(await knobTargets()).toContain("Cutoff: Pad / VST3: SimFilter (Simulated Audio) / Cutoff");
  });
});

describe("an edit made in REAPER after a value typed into a knob", () => {
  // The 3-Band EQ's Low Gain on the drums (-24 to 24 dB): "12" typed, then
  // the parameter set to 0.2 (-14.4 dB) in REAPER, which the knob's base follows.
  it("is what one undo and one redo in the plug-in give back, not the typed value", async () => {
    const page = await session.open(".react-flow__node-macro", { width: 1400, height: 900 });
    await session.param("Drums", 1, 0, "touch");
    await page.waitForFunction(() => JSON.stringify(window.__lastTouchedParam ?? "").includes("Low Gain"));
    await page.mouse.click(300, 720, { button: "right" });
    await page.locator(".canvas-menu-item", { hasText: "Add JS: 3-Band EQ: Low Gain" }).click();
    const knob = page.locator(".react-flow__node-knob", { hasText: "Low Gain" });
    await knob.waitFor();
    const lowGain = () => session.param("Drums", 1, 0);
    const base = async () => Number(elements(await session.state(), /^Param\d+$/).find((e) => e.attrs.Text === "Low Gain")?.attrs.BaseValue);
    const before = await lowGain();

    await knob.locator(".node-value").click();
    const field = knob.locator(".node-value-input");
    await field.fill("12");
    await field.press("Enter");
    expect(await until(lowGain, (v) => near(v, 0.75))).toBeCloseTo(0.75, 2);
    await session.command("set Drums 1 0 0.2", "param Drums 1 0 ");
    expect(await until(base, (v) => near(v, 0.2))).toBeCloseTo(0.2, 3);

    await page.getByTitle("Undo (Ctrl+Z)").click();
    expect(await until(lowGain, (v) => near(v, before))).toBeCloseTo(before, 2);
    await page.getByTitle("Redo (Ctrl+Y)").click();
    expect(await until(base, (v) => near(v, 0.2))).toBeCloseTo(0.2, 3);
    expect(await until(lowGain, (v) => near(v, 0.2))).toBeCloseTo(0.2, 3);
    await expect.poll(() => knob.locator(".node-value").textContent()).toContain("-14.4");
  });
});

describe("values typed into a knob on the demo's tone effect", () => {
  // Its frequency shows "20.0 Hz" to "999 Hz", then "1.00 kHz" to "20.0 kHz".
  it("are read in the display's units, and letters it does not use change nothing", async () => {
    const page = await session.open(".react-flow__node-macro", { width: 1400, height: 900 });
    await session.param("Tone", 0, 0, "touch");
    await page.waitForFunction(() => JSON.stringify(window.__lastTouchedParam ?? "").includes("Frequency"));
    await page.mouse.click(300, 720, { button: "right" });
    await page.locator(".canvas-menu-item", { hasText: "Frequency" }).click();
    const knob = page.locator(".react-flow__node-knob", { hasText: "Frequency" });
    await knob.waitFor();
    const frequency = () => session.param("Tone", 0, 0);
    const typeIn = async (text: string) => {
      await knob.locator(".node-value").click();
      const field = knob.locator(".node-value-input");
      await field.fill(text);
      await field.press("Enter");
    };

    // 2 kHz, log(100) / log(1000) up the range.
    await typeIn("2k");
    expect(await until(frequency, (v) => near(v, 2 / 3))).toBeCloseTo(2 / 3, 3);
    await expect.poll(() => knob.locator(".node-value").textContent()).toBe("2.00 kHz");
    await typeIn("440");
    await expect.poll(() => knob.locator(".node-value").textContent()).toBe("440 Hz");

    const since = session.host.lines.length;
    await typeIn("2 s");
    await session.host.waitForLine((l) => l.includes('"2 s", holds no number'), 15_000, since);
    expect(await knob.locator(".node-value").textContent()).toBe("440 Hz");
  });
});

describe("a state saved in another run of the program", () => {
  // Its slot track and every GUID it names are absent here, as when the
  // plug-in's track comes from a template or another project: the knobs are
  // found by their indices, and the slot track made for the loaded state
  // comes in right below the host track, above the tracks they name.
  it("keeps every knob on the parameter its indices named, beside the slot track it makes", async () => {
    const folder = await mkdtemp(join(tmpdir(), "ferrulo-other-run-"));
    const saved = join(folder, "other run.bin");
    let loading: HostSession | undefined;
    try {
      const saving = await Harness.startHost();
      try {
        await saving.ask(`save ${saved}`, (l) => l.startsWith("saved ") || l.startsWith("error:"));
      } finally {
        await saving.stop();
      }

      loading = await HostSession.start();
      const run = loading;
      const expected = await knobTargets(run);
      await run.command(`load ${saved}`, "loaded ");
      const names = async () => (await run.tracks()).map((t) => t.name);
      expect(await until(names, (n) => n.length === 7)).toEqual(["Ferrulo", "Slot1", "Slot1", "Pad", "Drums", "Bass", "Tone"]);
      expect(await until(() => knobTargets(run), (k) => same(k, expected))).toEqual(expected);

      // The LFO moves the drums' pan and the bass tremolo's depth, and nothing
      // on the pad or on the slot track this run's demo made.
      await run.command("play", "playing");
      const range = (values: number[]) => Math.max(...values) - Math.min(...values);
      expect(range(await until(() => run.sample("Drums", 0, 1, 6, 150), (v) => range(v) > 0.02))).toBeGreaterThan(0.02);
      expect(range(await until(() => run.sample("Bass", 0, 1, 6, 150), (v) => range(v) > 0.02))).toBeGreaterThan(0.02);
      expect(range(await run.sample("Pad", 0, 1, 6, 150))).toBe(0);
      const demoSlot = (await run.tracks())[2];
      const slotValues = async () => {
        const values: number[] = [];
        for (const [fx, { params }] of demoSlot.fx.entries())
          for (let param = 0; param < params.length; param++) values.push(await run.param("2", fx, param));
        return values;
      };
      const first = await slotValues();
      await new Promise((r) => setTimeout(r, 500));
      expect(await slotValues()).toEqual(first);
    } finally {
      await loading?.close();
      await rm(folder, { recursive: true, force: true });
    }
  });
});
