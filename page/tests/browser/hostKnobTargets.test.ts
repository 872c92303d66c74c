import { afterAll, beforeAll, describe, expect, it } from "vitest";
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

/** Each knob as "label: track / effect / parameter", by the names REAPER shows now. */
const knobTargets = async () => {
  const [xml, tracks] = [await session.state(), await session.tracks()];
  return elements(xml, /^Param\d+$/)
    .filter((e) => e.attrs.id.startsWith("knob-"))
    .map((e) => {
      const track = tracks.find((t) => t.index === Number(e.attrs.Track));
      const fx = track?.fx[Number(e.attrs.FX)];
      return `${e.attrs.Text}: ${track?.name} / ${fx?.name} / ${fx?.params[Number(e.attrs.Param)]}`;
    })
    .sort();
};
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
