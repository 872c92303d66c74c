import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { eventually } from "./eventually";
import { settled } from "./harness";
import { pageSession } from "./staticPage";
import { shot } from "../support/shots";
import { node } from "../support/canvasNodes";
import curveFixture from "../fixtures/curveTables.json";

// The LFO and envelope editor node in the built page, in headless Chromium
// with the bridge double: what it draws, the events its controls send, real
// pointer drags on the curve, and pictures (written to the folder
// FERRULO_SHOTS names, when set, to look at).

const session = pageSession();
let page: Page;

const pt = (x: number, y: number, tension = 0.5) => ({ x, y, tension });
const LFO_CURVE = [pt(0, 0), pt(0.25, 1, 0.7), pt(0.5, 0.2), pt(0.75, 0.8, 0.3), pt(1, 0)];
const ENV_CURVE = [pt(0, 0), pt(0.1, 1, 0.3), pt(0.2, 1), pt(0.35, 0.5, 0.7), pt(0.6, 0)];

type Data = Record<string, unknown>;

function documentWith(lfo: Data = {}, env: Data = {}) {
  return {
    nodes: [
      node("lfo-1", "lfoDrawer", 20, 20, {
        data: { label: "Wobble", nodeMode: "LFO", mode: "FREE", freeRate: 0.5, gridX: 3, gridY: 2, anchors: LFO_CURVE, ...lfo },
      }),
      node("lfo-2", "lfoDrawer", 20, 260, {
        data: { label: "Swell", nodeMode: "ENV", envLength: 1.1, anchors: ENV_CURVE, theme: "ocean", ...env },
      }),
    ],
    edges: [],
    modTableRows: [],
    theme: "cyberpunk",
    selectedSlotId: "",
    showSlotTable: false,
    showModTable: false,
  };
}

async function openLfos(lfo: Data = {}, env: Data = {}, shown = '.react-flow__node[data-id="lfo-2"] .env-canvas'): Promise<Page> {
  page = await session.open();
  await page.locator(".react-flow__pane").waitFor();
  await page.evaluate((d) => window.__juceDouble.loadState(d), documentWith(lfo, env));
  await page.locator(shown).first().waitFor({ state: "attached" });
  await settled(page, ".slot-sidebar");
  return page;
}

const lfoNode = (id = "lfo-1") => page.locator(`.react-flow__node[data-id="${id}"]`);
const record = (id: string) => page.evaluate((i) => window.__ferruloStore.getState().lfos[i], id);
const propEvents = () => session.events("LFO_PROP_CHANGED");
const clearSent = () => page.evaluate(() => window.__juceDouble.sent.splice(0));

describe("LFO and envelope nodes in Chromium", () => {
  it("draws the grid, curve and handles at the node's size, asks for the live values, and pictures both kinds", async () => {
    await openLfos();
    await eventually(async () => {
      const box = (await lfoNode().locator(".lfo-module").boundingBox())!;
      expect([Math.round(box.width), Math.round(box.height)]).toEqual([571, 168]);
    });
    await expect.poll(() => session.events("REQUEST_LFO_MOD_VALUES")).toEqual([{ nodeId: "lfo-1" }, { nodeId: "lfo-2" }]);

    const lines = () =>
      lfoNode()
        .locator(".lfo-grid line")
        .evaluateAll((ls) => ls.map((l) => (l.getAttribute("x1") === l.getAttribute("x2") ? "v" : "h")));
    await expect.poll(async () => (await lines()).sort().join("")).toBe("hhhvvvv");
    await expect.poll(() => lfoNode().locator(".anchor-handle").count()).toBe(5);
    await expect.poll(() => lfoNode().locator(".segment-handle").count()).toBe(4);
    await expect.poll(() => lfoNode().locator(".lfo-rate-text").textContent()).toBe("0.94 Hz");

    const env = lfoNode("lfo-2");
    await expect.poll(() => env.locator(".lfo-grid line.dashed").count()).toBe(3);
    await expect.poll(() => env.locator(".lfo-grid line.solid").count()).toBe(1);
    await expect.poll(() => env.locator(".grid-label").allTextContents()).toEqual(["1s"]);
    await expect.poll(() => env.locator(".env-stage-value").allTextContents()).toEqual(["0ms", "250ms", "250ms", "375ms", "-12.0 dB", "625ms"]);
    await expect.poll(() => env.locator(".env-zoom-text").textContent()).toBe("1.1s");
    for (const id of ["env-delay", "env-attack", "env-hold", "env-decay", "env-sustain", "env-release"]) {
      await expect.poll(() => env.locator(`.react-flow__handle[data-handleid="${id}"]`).count()).toBe(1);
    }

    await page.mouse.move(1200, 700);
    await shot(page, "lfo-node", '.react-flow__node[data-id="lfo-1"]');
    await shot(page, "env-node", '.react-flow__node[data-id="lfo-2"]');
  });

  // Stored sizes far past the editor's own (a grid field allows 1 to 32, the
  // zoom slider 12 s): the page draws a bounded grid at once and keeps
  // answering, and the envelope's length is shown as stored.
  it("draws a bounded grid for an LFO of the largest grid and an envelope of 1e308 s", async () => {
    await openLfos({ gridX: 1e7, gridY: 1e308 }, { envLength: 1e308 });
    const lines = (id: string) =>
      lfoNode(id)
        .locator(".lfo-grid line")
        .evaluateAll((ls) => ls.map((l) => ["x1", "y1", "x2", "y2"].map((a) => Number(l.getAttribute(a)))));
    await eventually(async () => {
      const lfo = await lines("lfo-1");
      expect([lfo.filter(([x1, , x2]) => x1 === x2).length, lfo.filter(([, y1, , y2]) => y1 === y2).length]).toEqual([33, 33]);
    });
    const env = lfoNode("lfo-2");
    await expect.poll(() => env.locator(".env-zoom-text").textContent()).toBe("1e+308s");
    const envLines = await lines("lfo-2");
    expect(envLines.length).toBeGreaterThan(100);
    expect(envLines.length).toBeLessThanOrEqual(300);
    expect(envLines.flat().every(Number.isFinite)).toBe(true);
    const viewBox = (await env.locator(".env-canvas").getAttribute("viewBox"))!.split(" ").map(Number);
    expect(viewBox.every(Number.isFinite)).toBe(true);
    expect(await page.evaluate(() => document.querySelectorAll(".lfo-grid line").length)).toBe(66 + envLines.length);
  });

  it("hides every handle while anchors are hidden and shows the blended snapshots", async () => {
    const snapshots = [[pt(0, 0), pt(1, 1)], [pt(0, 1), pt(1, 0)]];
    await openLfos({ showAnchors: false, morphSnapshots: snapshots, morphValue: 0.5 });
    await expect.poll(() => lfoNode().locator(".anchor-handle, .segment-handle").count()).toBe(0);
    const vertices = async () => (await lfoNode().locator(".lfo-curve").getAttribute("d"))!.split(" ").filter((t) => t === "L").length;
    await expect.poll(vertices).toBe(1023);

    await lfoNode().locator('[title="Show Anchors"]').click();
    await expect.poll(() => propEvents()).toEqual([{ nodeId: "lfo-1", prop: "showAnchors", val: true }]);
    await expect.poll(() => lfoNode().locator(".anchor-handle").count()).toBe(2);
  });

  it("moves the playhead where the native side writes it, and asks for no frame while nothing moves", async () => {
    await openLfos();
    const circle = lfoNode().locator(".lfo-canvas g[pointer-events='none'] circle");
    const line = lfoNode().locator(".lfo-canvas g[pointer-events='none'] line");
    // Count the frames the page asks for from here on; the test waits on frames it does not count.
    await page.evaluate(() => {
      const w = window as unknown as { __pageFrames: number; __frames: (n: number) => Promise<void> };
      const request = window.requestAnimationFrame.bind(window);
      w.__pageFrames = 0;
      window.requestAnimationFrame = (callback) => (w.__pageFrames++, request(callback));
      w.__frames = async (n) => {
        for (let i = 0; i < n; i++) await new Promise((resolve) => request(resolve));
      };
    });
    const pageFrames = () => page.evaluate(() => (window as unknown as { __pageFrames: number }).__pageFrames);
    const idleFor = (n: number) => page.evaluate((k) => (window as unknown as { __frames: (n: number) => Promise<void> }).__frames(k), n);

    const drawnAt = async (position: number) => {
      const before = await circle.getAttribute("cx");
      await page.evaluate((p) => window.__juceDouble.run(`window.__LFO_POSITIONS__ = {"lfo-1": ${p}}`), position);
      await expect.poll(() => circle.getAttribute("cx")).not.toBe(before);
      await expect.poll(() => line.getAttribute("x1")).toBe(await circle.getAttribute("cx"));
      return Number(await circle.getAttribute("cx"));
    };
    const quarter = await drawnAt(0.25);
    const half = await drawnAt(0.5);
    expect(half).toBeGreaterThan(quarter);

    // Nothing written: ten frames pass and the page asked for none.
    await idleFor(2);
    const asked = await pageFrames();
    await idleFor(10);
    await expect.poll(() => pageFrames()).toBe(asked);
  });

  it("draws a basic shape, its segment handles and its button as the plug-in plays it", async () => {
    await openLfos();
    const lfo = lfoNode();
    await lfo.locator(".lfo-tab", { hasText: "Basics" }).click();
    await clearSent();
    // The shapes show a page at a time: the wheel over them turns it.
    const tanButton = lfo.locator('.lfo-shape-btn[title="Tan"]');
    await lfo.locator(".paginated-grid").first().hover();
    await expect
      .poll(async () => {
        const shown = await tanButton.count();
        if (shown === 0) await page.mouse.wheel(0, 60);
        return shown;
      })
      .toBe(1);
    const button = (await tanButton.locator("path").getAttribute("d"))!;
    await tanButton.click();
    // The stored curve is the shape's own.
    await expect
      .poll(async () => ((await session.events("LFO_SHAPE_UPDATE")) as { anchors: unknown }[]).at(-1)?.anchors)
      .toEqual([pt(0, 0, 0.78), pt(0.5, 0.5, 0.22), pt(1, 1, 0.78), pt(1, 0, 0.78)]);

    // The plug-in's table of that curve (the native side's curve fixture).
    const tan = curveFixture.curves.find((c) => c.name === "basic:tan")!.table;
    const played = (x: number) => {
      const j = Math.floor(x * 1023);
      return tan[j] + (x * 1023 - j) * (tan[j + 1] - tan[j]);
    };
    // The canvas puts curve x at 35 + x × 1740 and level y at 452 - y × 422.
    await expect.poll(async () => (await lfo.locator(".anchor-handle").count())).toBe(4);
    const d = (await lfo.locator(".lfo-curve").getAttribute("d"))!;
    const words = d.split(" ");
    const vertices: [number, number][] = [];
    for (let i = 0; i < words.length; i += 3) vertices.push([(Number(words[i + 1]) - 35) / 1740, (452 - Number(words[i + 2])) / 422]);
    for (const x of [0.1, 0.25, 0.4, 0.6, 0.9]) {
      const drawn = vertices.find(([vx]) => Math.abs(vx - x) < 1e-4);
      expect(drawn, `a vertex at ${x}`).toBeDefined();
      expect(drawn![1], `level at ${x}`).toBeCloseTo(played(x), 3);
    }
    expect(played(0.1)).toBeCloseTo(0.041, 3);

    // The button's thumbnail: 40 × 30 with a margin of 2, ten steps a segment.
    const thumb = button.split(" ");
    const at = thumb.findIndex((w, i) => i % 3 === 1 && w === "5.6");
    expect(Math.abs(Number(thumb[at + 1]) - (28 - 26 * played(0.1)))).toBeLessThan(0.15);

    // The handle that bends the first segment sits on it, halfway along.
    const cy = Number(await lfo.locator(".segment-handle").first().getAttribute("cy"));
    expect((452 - cy) / 422).toBeCloseTo(played(0.25), 2);
  });

  it("drags an anchor with the pointer: one checkpoint, then plain updates", async () => {
    await openLfos();
    await clearSent();
    const handle = lfoNode().locator('.anchor-handle[data-index="2"]');
    const b = (await handle.boundingBox())!;
    const x = b.x + b.width / 2;
    const y = b.y + b.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + 10, y - 20, { steps: 5 });
    await page.mouse.up();

    await eventually(async () => {
      const updates = (await session.events("LFO_SHAPE_UPDATE")) as { nodeId: string; anchors: { y: number }[]; isUndoCheckpoint: boolean }[];
      expect(updates.length).toBeGreaterThan(1);
      expect(updates.map((u) => u.isUndoCheckpoint)).toEqual([true, ...updates.slice(1).map(() => false)]);
      expect(updates.at(-1)!.anchors[2].y).toBeGreaterThan(0.2);
    });
    await expect.poll(() => session.events("NODE_POSITION_CHANGED")).toEqual([]);
  });

  it("lengthens an envelope while its end is dragged past envLength, and never shortens it", async () => {
    await openLfos({}, { envLength: 1.5 });
    const env = lfoNode("lfo-2");
    const svg = (await env.locator(".env-canvas").boundingBox())!;
    const last = env.locator('.anchor-handle[data-index="4"]');
    const b = (await last.boundingBox())!;
    // Curve x = 0.7 (1.75 s) in the stretched canvas: 30 + 0.7 × 1740 of 1800 × 0.6 units.
    const targetX = svg.x + ((30 + 0.7 * 1740) / (1800 * 0.6)) * svg.width;
    await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2);
    await page.mouse.down();
    await page.mouse.move(targetX, b.y + b.height / 2, { steps: 6 });
    await page.mouse.move(b.x + b.width / 2 - 40, b.y + b.height / 2, { steps: 4 });
    await page.mouse.up();

    await eventually(async () => {
      expect((await record("lfo-2")).envLength).toBeGreaterThanOrEqual(1.75);
      const lengths = ((await propEvents()) as { prop: string; val: number }[]).filter((e) => e.prop === "envLength").map((e) => e.val);
      expect(lengths.length).toBeGreaterThan(0);
      expect(lengths.every((v, i) => v > (i === 0 ? 1.5 : lengths[i - 1]))).toBe(true);
      expect(lengths.every((v) => v % 0.25 === 0)).toBe(true);
    });

    // A drag of an inner anchor never zooms.
    await clearSent();
    const inner = (await env.locator('.anchor-handle[data-index="1"]').boundingBox())!;
    await page.mouse.move(inner.x + inner.width / 2, inner.y + inner.height / 2);
    await page.mouse.down();
    await page.mouse.move(svg.x + svg.width - 2, inner.y + 20, { steps: 4 });
    await page.mouse.up();
    // The drag's own updates have arrived: a zoom would have come with them.
    await expect.poll(async () => (await session.events("LFO_SHAPE_UPDATE")).length).toBeGreaterThan(0);
    expect(((await propEvents()) as { prop: string }[]).filter((e) => e.prop === "envLength")).toEqual([]);
  });

  it("runs the learn flows: morph CC, stage CC and the note fields", async () => {
    await openLfos({ triggerGate: true, triggerMidiNoteLow: 36 });
    const lfo = lfoNode();
    await lfo.locator(".lfo-tab", { hasText: "Morph" }).click();
    const learn = lfo.locator(".lfo-morph-learn");
    await learn.click();
    await expect.poll(() => session.events("MORPH_CC_LEARN")).toEqual([{ nodeId: "lfo-1" }]);
    await expect.poll(() => learn.textContent()).toBe("..");
    await page.evaluate(() => {
      window.__juceDouble.dispatch("morphCCLearnResult", { nodeId: "lfo-9", cc: 1 });
      window.__juceDouble.dispatch("morphCCLearnResult", { nodeId: "lfo-1", cc: 21 });
    });
    await expect.poll(() => learn.textContent()).toBe("21");
    await expect.poll(() => learn.getAttribute("title")).toBe("Morph CC: 21");
    await learn.click();
    await learn.click();
    await expect.poll(() => session.events("MORPH_CC_LEARN_STOP")).toEqual([{ nodeId: "lfo-1" }]);

    const env = lfoNode("lfo-2");
    const sustainLearn = env.locator('[data-stage="envSustain"] .env-learn');
    await sustainLearn.click();
    await expect.poll(() => session.events("ENV_CC_LEARN")).toEqual([{ nodeId: "lfo-2", paramIdx: 4 }]);
    await expect.poll(() => sustainLearn.textContent()).toBe("cc..");
    await page.evaluate(() => window.__juceDouble.dispatch("envCCLearnResult", { nodeId: "lfo-2", paramIdx: 4, cc: 7 }));
    await expect.poll(() => sustainLearn.textContent()).toBe("7");
    await env.locator('[data-stage="envRelease"] .env-learn').click();
    await env.locator('[data-stage="envRelease"] .env-learn').click();
    await expect.poll(() => session.events("ENV_CC_LEARN_STOP")).toEqual([{}]);

    // A played note ends the listening and sets the range.
    const low = lfo.locator('.lfo-note-input[data-field="low"]');
    await expect.poll(() => low.inputValue()).toBe("C1");
    await low.click();
    await expect.poll(() => session.events("MIDI_NOTE_LISTEN")).toEqual([{ nodeId: "lfo-1", field: "low" }]);
    await expect.poll(() => low.inputValue()).toBe("36");
    await page.evaluate(() =>
      window.__juceDouble.dispatch("midiNoteDetected", { nodeId: "lfo-1", field: "low", note: 48, low: 48, high: 100 }),
    );
    await expect.poll(() => low.inputValue()).toBe("C2");
    await expect.poll(() => lfo.locator('.lfo-note-input[data-field="high"]').inputValue()).toBe("E6");
    await expect.poll(() => page.evaluate(() => document.activeElement?.className ?? "")).not.toContain("lfo-note-input");

    // Typed notes: a name is taken, an unknown one ignored, Escape keeps the note.
    await clearSent();
    for (const [typed, keyName] of [["c#3", "Enter"], ["H2", "Enter"], ["200", "Enter"], ["D4", "Escape"]]) {
      await low.click();
      await low.fill(typed);
      await low.press(keyName);
    }
    await expect.poll(async () => ((await propEvents()) as { prop: string; val: number }[]).map((e) => [e.prop, e.val])).toEqual([["triggerMidiNoteLow", 61]]);
    await expect.poll(() => session.events("MIDI_NOTE_LISTEN_STOP")).toHaveLength(4);
    await expect.poll(() => low.inputValue()).toBe("C#3");
  });

  it("sends each header control's event", async () => {
    await openLfos();
    const lfo = lfoNode();
    await clearSent();
    await lfo.locator('[title="Collapse"]').click();
    await expect.poll(() => session.events("NODE_COLLAPSED_CHANGED")).toEqual([{ id: "lfo-1", isCollapsed: true }]);
    await expect.poll(() => lfo.locator(".lfo-canvas").count()).toBe(0);
    await lfo.locator('[title="Expand"]').click();
    await lfo.locator('[title="Active"]').click();
    await expect.poll(() => lfo.locator('[title="Bypassed"]').count()).toBe(1);
    await lfo.locator('[title="Hide Anchors"]').click();

    await lfo.locator('[title="Save Preset"]').click();
    await expect.poll(() => lfo.locator(".lfo-canvas-container").getByTitle("Overwrite Slot 1", { exact: true }).count()).toBe(1);
    await lfo.locator('[title="Save Preset"]').click();
    await expect.poll(() => lfo.locator(".lfo-canvas-container").getByTitle("Overwrite Slot 1", { exact: true }).count()).toBe(0);

    await lfo.locator(".lfo-label").click();
    await lfo.locator(".lfo-label-input").fill("   ");
    await lfo.locator(".lfo-label-input").press("Enter");
    await lfo.locator(".lfo-label").click();
    await lfo.locator(".lfo-label-input").press("Enter");
    await expect.poll(() => lfo.locator(".lfo-label").textContent()).toBe("LFO");

    await lfo.locator(".lfo-map").click();
    await lfo.locator(".node-delete").click();
    await expect.poll(() => propEvents()).toEqual([
      { nodeId: "lfo-1", prop: "triggerPlay", val: false },
      { nodeId: "lfo-1", prop: "showAnchors", val: false },
      { nodeId: "lfo-1", prop: "label", val: "LFO" },
    ]);
    await expect.poll(() => session.events("MACRO_MAP_CHANGED")).toEqual([{ macroId: "lfo-1" }]);
    await expect.poll(() => session.events("REQUEST_DELETE_ITEMS")).toEqual([{ nodes: [{ id: "lfo-1" }] }]);
  });

  it("renames the node from a click on its name, and moves it from the header beside the name", async () => {
    await openLfos();
    const lfo = lfoNode();
    await lfo.locator(".lfo-label").click();
    await lfo.locator(".lfo-label-input").fill("Pulse");
    await lfo.locator(".lfo-label-input").press("Enter");
    await expect.poll(() => propEvents()).toEqual([{ nodeId: "lfo-1", prop: "label", val: "Pulse" }]);
    await expect.poll(() => lfo.locator(".lfo-label").textContent()).toBe("Pulse");

    const label = (await lfo.locator(".lfo-label").boundingBox())!;
    const right = (await lfo.locator(".lfo-header-right").boundingBox())!;
    // The name takes its text's width; the header from there to the controls at the right is free.
    expect(label.width).toBeLessThan(60);
    expect(right.x - (label.x + label.width)).toBeGreaterThan(150);
    const from = { x: label.x + label.width + 80, y: label.y + label.height / 2 };
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x + 150, from.y + 20, { steps: 4 });
    await page.mouse.move(from.x + 400, from.y + 40, { steps: 8 });
    await page.mouse.up();
    await expect.poll(() => session.events("NODE_POSITION_CHANGED")).toMatchObject([{ leaderId: "lfo-1", gridDeltaX: 400, nodes: ["lfo-1"] }]);
    await expect.poll(() => lfo.locator(".lfo-label-input").count()).toBe(0);
  });

  it("sends each footer control's event", async () => {
    await openLfos({ gridX: 32, oneshot: false });
    const lfo = lfoNode();
    await clearSent();
    const gridX = lfo.locator('.lfo-grid-input[data-prop="gridX"]');
    await gridX.locator("button", { hasText: "▲" }).click();
    await gridX.locator("input").fill("40");
    await lfo.locator('.lfo-grid-input[data-prop="gridY"] button', { hasText: "▼" }).click();

    // The free rate: press, drag, release.
    const bar = (await lfo.locator(".lfo-rate-slider").boundingBox())!;
    await page.mouse.move(bar.x + bar.width * 0.25, bar.y + bar.height / 2);
    await page.mouse.down();
    await page.mouse.move(bar.x + bar.width + 20, bar.y + bar.height / 2, { steps: 3 });
    await page.mouse.up();
    await expect.poll(() => lfo.locator(".lfo-rate-text").textContent()).toBe("15 Hz");
    await expect.poll(() => session.events("PARAM_EDIT_STARTED")).toEqual([{ nodeType: "lfo", parentId: "lfo-1" }]);
    await expect.poll(() => session.events("PARAM_EDIT_ENDED")).toEqual([{ nodeType: "lfo", parentId: "lfo-1" }]);

    await lfo.locator(".lfo-oneshot button", { hasText: "Once" }).click();
    await lfo.locator(".lfo-sync-mode button", { hasText: "SYNC" }).click();
    await lfo.locator(".lfo-sync-rate").click();
    await lfo.locator(".lfo-rate-overlay .lfo-rate-entry", { hasText: "1/8T" }).click();
    await expect.poll(() => lfo.locator(".lfo-rate-overlay").count()).toBe(0);
    await lfo.locator('[title="Snap"]').click();
    await lfo.locator(".midi-learn-button").click();

    await eventually(async () => {
      const sent = (await propEvents()) as { prop: string; val: unknown }[];
      const rates = sent.filter((e) => e.prop === "freeRate").map((e) => e.val as number);
      expect(rates[0]).toBeCloseTo(0.25, 1);
      expect(rates.at(-1)).toBe(1);
      expect(sent.filter((e) => e.prop !== "freeRate").map((e) => [e.prop, e.val])).toEqual([
        ["gridX", 32],
        ["gridY", 1],
        ["oneshot", true],
        ["mode", "SYNC"],
        ["rate", "1/8T"],
        ["snap", true],
      ]);
    });
    await expect.poll(() => session.events("MACRO_MIDI_LEARN")).toEqual([{ macroId: "lfo-1" }]);

    await clearSent();
    await lfo.locator(".lfo-sync-mode button", { hasText: "FREE" }).click();
    await expect.poll(() => lfo.locator(".lfo-rate-slider").count()).toBe(1);

    // The envelope footer: time unit and zoom.
    const env = lfoNode("lfo-2");
    await env.locator(".env-time-unit button", { hasText: "BPM" }).click();
    await env.locator(".env-zoom").fill("0.5");
    await expect.poll(() => env.locator(".env-zoom-text").textContent()).toBe("500ms");
    await expect.poll(async () => ((await propEvents()) as { nodeId: string; prop: string; val: unknown }[]).map((e) => [e.nodeId, e.prop, e.val])).toEqual([
      ["lfo-1", "mode", "FREE"],
      ["lfo-2", "envTimeUnit", "BPM"],
      ["lfo-2", "envLength", 0.5],
    ]);
  });

  it("routes handleLfoPropUpdate to the mounted node it names", async () => {
    await openLfos();
    const errors: string[] = [];
    page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
    await page.evaluate(() => {
      const call = (v: unknown) => window.__juceDouble.callWindowFunction("handleLfoPropUpdate", JSON.stringify(v));
      call({ nodeId: "lfo-1", prop: "freeRate", val: 0.7 });
      call({ nodeId: "lfo-1", prop: "morphValue", val: 0.3 });
      call({ nodeId: "lfo-2", prop: "envSustain", val: 0.25 });
      call({ nodeId: "lfo-77", prop: "gridX", val: 9 });
    });
    await eventually(async () => {
      const lfo = await record("lfo-1");
      expect([lfo.freeRate, lfo.targetFreeRate, lfo.morphValue, lfo.targetMorphValue]).toEqual([0.5, 0.7, 0.3, 0.3]);
    });
    await expect.poll(async () => (await record("lfo-2")).envSustain).toBe(0.25);
    await expect.poll(() => lfoNode().locator(".lfo-rate-text").textContent()).toBe("0.94 Hz");
    await eventually(async () => {
      const target = (await lfoNode().locator(".lfo-rate-target").boundingBox())!;
      const bar = (await lfoNode().locator(".lfo-rate-slider").boundingBox())!;
      expect((target.x - bar.x) / bar.width).toBeCloseTo(0.7, 1);
    });
    expect(errors).toEqual([]);

    await page.evaluate(() => window.__juceDouble.callWindowFunction("handleLfoPropUpdate", "{not json"));
    await expect.poll(() => errors.length).toBe(1);
    expect(errors[0]).toContain("Failed to parse LFO prop update from JUCE:");
  });

  it("answers the native side's rate message, unguarded as it comes, for a node it names and for none", async () => {
    await openLfos({ mode: "SYNC", rate: "Bar" });
    const errors: string[] = [];
    page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
    await page.evaluate(() => {
      const call = (v: unknown) => window.__juceDouble.callWindowFunction("setLfoRate", JSON.stringify(v), false);
      call({ id: "lfo-1", rate: "1/8T" });
      // As the plug-in sends it: the id of the LFO's "Props", which has none.
      call({ id: null, rate: "1/4" });
      call({ id: "lfo-77", rate: "1/2" });
    });
    await expect.poll(() => lfoNode().locator(".lfo-sync-rate").textContent()).toBe("1/8T");
    expect((await record("lfo-2")).rate).not.toBe("1/4");
    expect(errors).toEqual([]);
    await page.evaluate(() => window.__juceDouble.callWindowFunction("setLfoRate", "[]", false));
    await expect.poll(() => errors.length).toBe(1);
    expect(errors[0]).toContain("[LfoDrawer] Failed to set the LFO rate:");
  });

  it("keeps only the handles of a node inside a collapsed comment", async () => {
    await openLfos({ collapsedInComment: true }, { collapsedInComment: true }, '.react-flow__handle[data-handleid="env-release"]');
    await expect.poll(() => page.locator(".lfo-header, .lfo-canvas, .env-canvas").count()).toBe(0);
    const ids = (id: string) => lfoNode(id).locator(".react-flow__handle").evaluateAll((hs) => hs.map((h) => h.getAttribute("data-handleid")));
    await expect.poll(() => ids("lfo-1")).toEqual(["input", "morph", "output"]);
    await expect.poll(() => ids("lfo-2")).toEqual(["env-delay", "env-attack", "env-hold", "env-decay", "env-sustain", "env-release", "output"]);
  });
});
