import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { elements, HostSession, section, until, type Element } from "./hostSession";

// A user's first steps with the real plug-in: the host program's demo project
// (a macro on the pad's cutoff, an LFO on the drums' pan and the bass
// tremolo's depth, the transport playing), its editor page in headless
// Chromium through the loopback bridge, and REAPER's side read through the
// host program's commands. The tests share the one project and run in order.

let session: HostSession;
let files: string;

beforeAll(async () => {
  files = await mkdtemp(join(tmpdir(), "ferrulo-journeys-"));
  session = await HostSession.start();
});

afterAll(async () => {
  await session?.close();
  await rm(files, { recursive: true, force: true });
});

const macros = async () => elements(await session.state(), /^Macro\d+$/);
const macroValue = async (id: string) => Number((await macros()).find((m) => m.attrs.id === id)?.attrs.Value);
const range = (values: number[]) => Math.max(...values) - Math.min(...values);

describe("the plug-in's editor in the host program", () => {
  it("loads the page, completes the handshake and shows the saved project's graph", async () => {
    const page = await session.open(".react-flow__node-lfoDrawer");
    const [macro] = await macros();
    expect(macro.attrs.Text).toBe("Macro 1");
    await session.node(macro.attrs.id).waitFor();
    await expect.poll(() => session.nodeIds("knob")).toHaveLength(3);
    await expect.poll(() => session.nodeIds("control")).toHaveLength(3);
    await page.locator(".react-flow__edge").nth(5).waitFor({ state: "attached" });
    // The themes came from the native side and the project is saved: no notice covers the editor.
    await page.locator(".theme-menu-label", { hasText: "Cyberpunk" }).waitFor();
    expect(await page.locator(".unsaved-title").count()).toBe(0);
    // The LFO drives the drums' pan while the transport plays.
    expect(range(await session.sample("Drums", 0, 1, 6, 150))).toBeGreaterThan(0.02);
  });

  it("adds a macro from the context menu, to the tree and the canvas", async () => {
    const page = await session.open(".react-flow__node-macro");
    const before = (await macros()).length;
    await session.canvasMenu({ x: 1000, y: 110 }, "Add Macro");
    const after = await until(macros, (list) => list.length === before + 1);
    expect(after).toHaveLength(before + 1);
    const added = after.at(-1)!;
    await session.node(added.attrs.id).waitFor();
    await expect.poll(() => session.node(added.attrs.id).locator(".node-label, input").first().isVisible()).toBe(true);
    await expect.poll(() => page.locator(".react-flow__node-macro").count()).toBe(before + 1);
  });

  it("captures a touched effect parameter as a knob, links the new macro to it, and drives it", async () => {
    // A window tall enough to show the knob and its link below the LFO, on the free grid cells there.
    const page = await session.open(".react-flow__node-macro", { width: 1400, height: 900 });
    // The 3-Band EQ's "Mid Gain" on the drums, touched in REAPER.
    await session.param("Drums", 1, 1, "touch");
    await page.waitForFunction(() => JSON.stringify(window.__lastTouchedParam ?? "").includes("Mid Gain"));
    await page.mouse.click(300, 720, { button: "right" });
    const item = page.locator(".canvas-menu-item", { hasText: "Add JS: 3-Band EQ: Mid Gain" });
    await item.waitFor();
    const knobsBefore = await session.nodeIds("knob");
    await item.click();
    const knob = await until(
      () => session.nodeIds("knob"),
      (ids) => ids.length === knobsBefore.length + 1,
    ).then((ids) => ids.find((id) => !knobsBefore.includes(id))!);
    expect(knob).toMatch(/^knob-/);
    const params = elements(await session.state(), /^Param\d+$/).filter((e) => e.attrs.id === knob);
    expect(params[0].attrs).toMatchObject({ Track: "3", FX: "1", Param: "1", Text: "Mid Gain" });

    // Connect the newest macro to it: a link entry under the macro, a link node and two edges,
    // and the macro drives the parameter.
    const macro = (await macros()).at(-1)!;
    const knobType = elements(await session.state(), /^Param\d+$/).find((e) => e.attrs.id === knob)!.type;
    const linksOf = async () => elements(section(await session.state(), macro.type), /^Param\d+$/);
    const linksBefore = await linksOf();
    const gainBefore = await session.param("Drums", 1, 1);
    const edgesBefore = await page.locator(".react-flow__edge").count();
    await session.drag(
      await session.centre(`.react-flow__node[data-id="${macro.attrs.id}"] .react-flow__handle[data-handleid="output"]`),
      await session.centre(`.react-flow__node[data-id="${knob}"] .react-flow__handle[data-handleid="input"]`),
    );
    const links = await until(linksOf, (list) => list.length === linksBefore.length + 1);
    const entries = links.filter((e) => !linksBefore.some((b) => b.attrs.id === e.attrs.id));
    expect(entries.map((e) => e.type)).toEqual([knobType]);
    expect(await until(() => session.param("Drums", 1, 1), (v) => Math.abs(v - gainBefore) > 0.05)).not.toBeCloseTo(gainBefore, 1);
    await session.node(entries[0].attrs.id).waitFor();
    expect(await until(() => page.locator(".react-flow__edge").count(), (n) => n === edgesBefore + 2)).toBe(edgesBefore + 2);
  });

  it("lists the dragged link in the modulation table under its knob's label, with the link's cells", async () => {
    const page = await session.open(".react-flow__node-macro");
    // The link the test before made: the newest macro's only entry, stored with the text "Control".
    const macro = (await macros()).at(-1)!;
    const [entry] = elements(section(await session.state(), macro.type), /^Param\d+$/);
    expect(entry.attrs.Text).toBe("Control");

    await page.getByTitle("Toggle Modulation Table").click();
    const row = page.locator(`.modtable-row[data-row-id^="${macro.type}-"]`);
    await row.waitFor();
    await expect.poll(() => row.count()).toBe(1);
    const destination = row.locator(".modtable-dest .node-label");
    await expect.poll(() => destination.count()).toBe(1);
    await expect.poll(() => destination.getAttribute("title")).toBe("Mid Gain");
    await expect.poll(() => row.locator(".modtable-range").count()).toBe(1);
    await expect.poll(() => row.locator(".modtable-toggle .control-toggle").evaluateAll((ts) => ts.map((t) => t.getAttribute("title")))).toEqual([
      "Unipolar",
      "Normal",
      "Active",
    ]);

    // Bypassing it from the table reaches the stored entry, whose text stays.
    await row.locator('.control-toggle[title="Active"]').click();
    const storedEntry = async () => elements(section(await session.state(), macro.type), /^Param\d+$/)[0];
    const on = (e: Element | undefined) => ["1", "true"].includes(e?.attrs.Bypass ?? "");
    const bypassed = await until(storedEntry, on);
    expect(on(bypassed)).toBe(true);
    expect(bypassed.attrs.Text).toBe("Control");
    await row.locator('.control-toggle[title="Bypassed"]').click();
    expect(on(await until(storedEntry, (e) => !on(e)))).toBe(false);
    await page.getByTitle("Toggle Modulation Table").click();
  });
});

describe("values, history and the saved state", () => {
  const demoMacro = async () => (await macros()).find((m) => m.attrs.Text === "Macro 1")!;
  const cutoffKnob = async () =>
    elements(await session.state(), /^Param\d+$/).find((e) => e.attrs.id.startsWith("knob-") && e.attrs.Text === "Cutoff")!;
  const arcs = (knob: string) => session.node(knob).locator(".knob-head").innerHTML();

  it("turns the macro: the pad's cutoff moves in REAPER and the knob's arc follows; undo and redo from the top bar", async () => {
    const page = await session.open(".react-flow__node-macro");
    const macro = await demoMacro();
    const knob = (await cutoffKnob()).attrs.id;
    await session.node(knob).locator(".knob-arcs").waitFor();
    const valueBefore = Number(macro.attrs.Value);
    const cutoffBefore = await session.param("Pad", 0, 0);
    const arcsBefore = await arcs(knob);

    const head = await session.centre(`.react-flow__node[data-id="${macro.attrs.id}"] .knob-body`);
    await session.drag(head, { x: head.x, y: head.y - 40 });
    // The value the page sent last, once the turn has ended; the state takes the values in order.
    type Turn = { parentId: string; val?: number };
    const turnedBy = (id: string) => (session.events(id) as Turn[]).filter((e) => e.parentId === macro.attrs.id);
    await expect.poll(() => turnedBy("PARAM_EDIT_ENDED")).toHaveLength(1);
    const sentLast = turnedBy("REACT_PARAM_CHANGED").at(-1)!.val!;
    const valueAfter = await until(() => macroValue(macro.attrs.id), (v) => Math.abs(v - sentLast) < 1e-6);
    expect(valueAfter).toBeCloseTo(sentLast, 6);
    expect(valueAfter).toBeGreaterThan(valueBefore + 0.1);
    // The link's depth is 0.5: the cutoff moves by half the macro's move.
    const cutoffAfter = await until(() => session.param("Pad", 0, 0), (v) => Math.abs(v - cutoffBefore - (valueAfter - valueBefore) / 2) < 0.005);
    expect(cutoffAfter).toBeCloseTo(cutoffBefore + (valueAfter - valueBefore) / 2, 2);
    await until(() => arcs(knob), (html) => html !== arcsBefore);
    await expect.poll(() => arcs(knob)).not.toBe(arcsBefore);

    // The turn is one step of the history, the REAPER side with it.
    await page.getByTitle("Undo (Ctrl+Z)").click();
    expect(await until(() => macroValue(macro.attrs.id), (v) => v === valueBefore)).toBe(valueBefore);
    expect(await until(() => session.param("Pad", 0, 0), (v) => Math.abs(v - cutoffBefore) < 0.005)).toBeCloseTo(cutoffBefore, 2);
    await page.getByTitle("Redo (Ctrl+Y)").click();
    expect(await until(() => macroValue(macro.attrs.id), (v) => v === valueAfter)).toBe(valueAfter);
    expect(await until(() => session.param("Pad", 0, 0), (v) => Math.abs(v - cutoffAfter) < 0.005)).toBeCloseTo(cutoffAfter, 2);
  });

  it("shows the same document after a reload and in a fresh instance loaded from the saved state", async () => {
    const page = await session.open(".react-flow__node-lfoDrawer");
    await page.locator(".react-flow__edge").first().waitFor({ state: "attached" });
    const shown = await until(() => session.shownGraph(), (g) => g.edges.length >= 6);
    expect(shown.nodes.length).toBeGreaterThanOrEqual(6);

    await page.reload();
    await page.locator(".react-flow__node-lfoDrawer").waitFor();
    expect(await until(() => session.shownGraph(), (g) => g.edges.length === shown.edges.length)).toEqual(shown);

    const saved = join(files, "project state.bin");
    await session.command(`save ${saved}`, "saved ");
    const since = session.host.lines.length;
    await session.command(`load ${saved}`, "loaded ");
    const address = await session.host.nextAddress(since);
    expect(address).not.toBe(new URL(page.url()).href);
    await session.open(".react-flow__node-lfoDrawer");
    expect(await until(() => session.shownGraph(), (g) => g.edges.length === shown.edges.length)).toEqual(shown);
  });

  it("runs an LFO as drawn in its editor while the transport plays", async () => {
    const page = await session.open(".react-flow__node-lfoDrawer .anchor-handle");
    await session.command("play", "playing");
    const lfo = elements(await session.state(), /^LFO\d+$/)[0].attrs.id;
    // The demo curve swings the drums' pan (depth 0.4) ...
    expect(range(await session.sample("Drums", 0, 1, 8, 120))).toBeGreaterThan(0.1);

    // ... until its peak and trough are drawn to the level of its ends: a flat line.
    const anchor = (index: number) => `.react-flow__node[data-id="${lfo}"] .anchor-handle[data-index="${index}"]`;
    const level = await session.centre(anchor(0));
    for (const index of [1, 3]) {
      const from = await session.centre(anchor(index));
      await session.drag(from, { x: from.x, y: level.y });
    }
    const anchors = await until(
      async () => elements(section(await session.state(), "LFO1"), /^Anchor\d+$/),
      (list) => Math.abs(Number(list[1]?.attrs.y) - 0.5) < 0.03 && Math.abs(Number(list[3]?.attrs.y) - 0.5) < 0.03,
    );
    expect(anchors.map((a) => Number(a.attrs.y))).toEqual([0.5, expect.closeTo(0.5, 1), 0.5, expect.closeTo(0.5, 1), 0.5]);
    expect(range(await until(() => session.sample("Drums", 0, 1, 8, 120), (v) => range(v) < 0.03))).toBeLessThan(0.03);
    await page.getByTitle("Undo (Ctrl+Z)").click();
    await page.getByTitle("Undo (Ctrl+Z)").click();
    expect(range(await until(() => session.sample("Drums", 0, 1, 8, 120), (v) => range(v) > 0.1))).toBeGreaterThan(0.1);
  });
});

describe("MIDI learn from a controller", () => {
  it("learns the controller the host program's cc command sends onto the macro, which then follows it on that channel", async () => {
    await session.open(".react-flow__node-macro");
    const macro = (await macros()).find((m) => m.attrs.Text === "Macro 1")!;
    const id = macro.attrs.id;
    const button = session.node(id).locator(".midi-learn-button");
    await button.click();
    await expect.poll(() => button.textContent()).toBe("Learn...");

    await session.command("cc 74 100 3", "cc 74 100 3");
    await expect.poll(() => button.textContent()).toBe("CC 74");
    const learned = await until(macros, (list) => list.find((m) => m.attrs.id === id)?.attrs.MidiCC === "74");
    const attrs = learned.find((m) => m.attrs.id === id)!.attrs;
    expect([attrs.MidiCC, attrs.MidiChannel]).toEqual(["74", "3"]);

    // The controller turns the macro, and the pad's cutoff (linked at depth
    // 0.5) by half as much.
    const [value, cutoff] = [await macroValue(id), await session.param("Pad", 0, 0)];
    for (const [controller, end] of [
      [0, 0],
      [64, 64 / 127],
    ]) {
      await session.command(`cc 74 ${controller} 3`, `cc 74 ${controller} 3`);
      expect(await until(() => macroValue(id), (v) => Math.abs(v - end) < 0.01)).toBeCloseTo(end, 2);
      const expected = cutoff + (end - value) / 2;
      expect(await until(() => session.param("Pad", 0, 0), (v) => Math.abs(v - expected) < 0.01)).toBeCloseTo(expected, 2);
    }

    // The carrier's "MIDI Input" slider, which the macro follows, takes the
    // learned controller on its channel only (REAPER plays the message
    // through before the command answers).
    const slot = (await session.tracks()).find((t) => t.name === "Slot1")!;
    const carrier = slot.fx.findIndex((f) => f.name === "JS: Quorvel Macro 1");
    const input = () => session.param(String(slot.index), carrier, slot.fx[carrier].params.indexOf("MIDI Input"));
    const held = await input();
    for (const other of ["cc 74 0 1", "cc 75 0 3", "note 74 0"]) {
      await session.command(other, other.split(" ")[0]);
      expect(await input()).toBe(held);
    }
    await session.command("cc 74 127 3", "cc 74 127 3");
    expect(await until(() => macroValue(id), (v) => v > 0.99)).toBeGreaterThan(0.99);
  });
});

describe("patches and themes", () => {
  const labelsOf = async () => {
    const xml = await session.state();
    return {
      sources: elements(xml, /^(Macro|LFO)\d+$/).map((e) => `${e.type.replace(/\d+$/, "")} ${e.attrs.Text}`),
      knobs: elements(xml, /^Param\d+$/)
        .filter((e) => e.attrs.id.startsWith("knob-"))
        .map((e) => `${e.attrs.Name}: ${e.attrs.Text}`),
      links: elements(xml, /^Param\d+$/).filter((e) => e.attrs.id.startsWith("control-")).length,
    };
  };
  const countByType = async () => {
    const graph = await session.shownGraph();
    return { nodes: graph.nodes.map((n) => n.split(" ")[0]).sort(), edges: graph.edges.length };
  };

  it("saves the macro, its link and the pad's knob as a patch, clears the canvas and loads the patch back", async () => {
    const page = await session.open(".react-flow__node-lfoDrawer");
    await session.graphAtRest();
    // The demo's top row: Macro 1, its link and the cutoff knob, selected with a box.
    const macro = (await macros()).find((m) => m.attrs.Text === "Macro 1")!;
    const knob = elements(await session.state(), /^Param\d+$/).find((e) => e.attrs.Text === "Cutoff" && e.attrs.id.startsWith("knob-"))!;
    const link = elements(section(await session.state(), macro.type), /^Param\d+$/).find((e) => e.type === knob.type)!;
    const first = (await session.node(macro.attrs.id).boundingBox())!;
    const last = (await session.node(knob.attrs.id).boundingBox())!;
    await session.drag({ x: first.x - 20, y: first.y - 20 }, { x: last.x + last.width + 20, y: last.y + last.height + 20 });
    const selected = () =>
      page.evaluate(() => [...document.querySelectorAll(".react-flow__node.selected")].map((n) => n.getAttribute("data-id")).sort());
    await expect.poll(() => selected()).toEqual([macro.attrs.id, link.attrs.id, knob.attrs.id].sort());

    await session.canvasMenu({ x: 700, y: 700 }, "Save Patch...");
    await page.getByPlaceholder("My Patch").fill("Journey Sweep");
    await page.locator(".patch-save-box").getByRole("button", { name: "Save", exact: true }).click();
    await page.locator(".patch-save-box").waitFor({ state: "detached" });
    await page.locator(".patch-row", { hasText: "Journey Sweep" }).waitFor();
    await page.keyboard.press("Escape");
    await page.locator(".patch-window").waitFor({ state: "detached" });

    await page.getByTitle("Clear Canvas").click();
    await page.getByRole("button", { name: "Clear All" }).click();
    expect(await until(labelsOf, (l) => l.sources.length === 0 && l.knobs.length === 0)).toEqual({ sources: [], knobs: [], links: 0 });
    expect(await until(countByType, (g) => g.nodes.length === 0)).toEqual({ nodes: [], edges: 0 });

    await page.getByTitle("Patch Browser (P)").click();
    await page.locator(".patch-row", { hasText: "Journey Sweep" }).click();
    await page.getByRole("button", { name: "Load (new track)" }).click();
    expect(await until(labelsOf, (l) => l.links === 1)).toEqual({
      sources: ["Macro Macro 1"],
      knobs: ["VST3: SimFilter (Simulated Audio): Cutoff"],
      links: 1,
    });
    expect(await until(countByType, (g) => g.edges === 2)).toEqual({
      nodes: ["react-flow__node-control", "react-flow__node-knob", "react-flow__node-macro"],
      edges: 2,
    });
  });

  it("restyles the page when another theme is picked, and keeps the choice in the state", async () => {
    const page = await session.open(".top-bar");
    const background = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    const before = await background();
    await page.locator(".theme-menu-button").click();
    await page.locator(".theme-menu-row", { hasText: "Forest" }).click();
    await page.waitForFunction(() => document.documentElement.dataset.theme === "forest");
    expect(await until(background, (b) => b !== before)).toBe("rgb(10, 18, 8)");
    const root = async () => elements(await session.state(), /^Ferrulo$/)[0].attrs.theme;
    expect(await until(root, (t) => t === "forest")).toBe("forest");
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.theme === "forest");
  });
});
