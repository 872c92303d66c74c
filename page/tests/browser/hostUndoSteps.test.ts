import type { Page } from "playwright-core";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { framesDrawn } from "./harness";
import { elements, HostSession, until, type XY } from "./hostSession";

// Undo and redo of the LFO and envelope editors' edits against the real
// plug-in in the host program: each click or drag is one step, every step
// undone comes back by redo in order, and nothing the page sends in answer
// to an undo or a redo (its curve, shown again) becomes a step. After each
// press the test notes the plug-in's state, what the page showed and the page
// events sent since the press before, and a failure lists them: the event
// that made a step of its own is among those of the press where the states
// part.

let session: HostSession;

beforeEach(async () => {
  session = await HostSession.start();
});

afterEach(async () => {
  await session?.close();
});

const LARGE = { width: 1400, height: 900 };
const emptyCanvas: XY = { x: 700, y: 860 };

type Curve = { x: number; y: number; tension: number }[];
type Reading = { press: string; seen: string; sent: string[] };

/** The curve points of a node's section of the state, before its morph snapshots. */
const storedCurve = (xml: string): Curve =>
  elements(xml.split("<MorphSnapshots")[0], /^Anchor\d+$/).map((a) => ({ x: Number(a.attrs.x), y: Number(a.attrs.y), tension: Number(a.attrs.tension) }));

/** A node's element in the state, its children included, found by its id. */
function nodeSection(xml: string, id: string): string {
  const start = xml.lastIndexOf("<", xml.indexOf(` id="${id}"`));
  const type = /^<(\w+)/.exec(xml.slice(start))![1];
  const end = xml.indexOf(`</${type}>`, start);
  return end < 0 ? xml.slice(start, xml.indexOf(">", start) + 1) : xml.slice(start, end);
}

const sameCurve = (a: Curve, b: Curve) =>
  a.length === b.length && a.every((p, i) => Math.abs(p.x - b[i].x) < 1e-6 && Math.abs(p.y - b[i].y) < 1e-6 && Math.abs(p.tension - b[i].tension) < 1e-6);

/**
 * Presses and edits with what each left: `seen` reads what the test compares
 * (the state's part that the edits change and what the page shows of it).
 */
class PressLog {
  readonly readings: Reading[] = [];
  private sentBefore = 0;

  constructor(
    private readonly page: Page,
    private readonly seen: () => Promise<string>,
    private readonly nodeId: string,
  ) {}

  /** What the page sent since the last reading, one line each (value requests left out). */
  private sentSince(): { eventId: string; payload: unknown }[] {
    const sent = session.sent.slice(this.sentBefore);
    this.sentBefore = session.sent.length;
    return sent.filter((e) => !/^REQUEST_(FACING|TARGET)_VALUE$|^GET_|^REQUEST_LFO_MOD_VALUES$/.test(e.eventId));
  }

  /**
   * Notes what `press` left once it shows `expected` (when given) and has
   * stood for a few timer ticks with the page drawn: an answer of the page
   * has reached the plug-in by then.
   */
  async note(press: string, expected?: string): Promise<string> {
    if (expected !== undefined) await until(this.seen, (now) => now === expected, 15_000);
    await framesDrawn(this.page);
    await session.command("wait 6", "waited");
    await framesDrawn(this.page);
    await session.command("wait 3", "waited");
    const now = await this.seen();
    const sent = this.sentSince();
    this.readings.push({ press, seen: now, sent: sent.map((e) => `${e.eventId} ${JSON.stringify(e.payload)}`) });
    // An undo or redo is answered with the curve it left at most.
    if (/^Control\+[zy]$/.test(press)) {
      const stored = storedCurve(nodeSection(await session.state(), this.nodeId));
      for (const e of sent)
        if (e.eventId === "LFO_SHAPE_UPDATE" && (e.payload as { nodeId: string }).nodeId === this.nodeId)
          expect(sameCurve((e.payload as { anchors: Curve }).anchors, stored), `the page's answer to ${press} is the curve stored\n${this.report()}`).toBe(true);
    }
    return now;
  }

  report(): string {
    return this.readings.map((r, i) => `${i}. ${r.press}: ${r.seen}\n${r.sent.map((s) => `     sent ${s.slice(0, 400)}`).join("\n")}`).join("\n");
  }

  /**
   * Makes each edit, each followed by a click on the empty canvas, then
   * undoes them all and redoes them all, one press each, and presses redo
   * once more: each press must give the state and page of the step before
   * or after it, and the last one change nothing.
   */
  async undoAndRedoEach(edits: { name: string; make: () => Promise<void> }[]): Promise<void> {
    const steps = [await this.note("start")];
    for (const edit of edits) {
      await edit.make();
      await this.page.mouse.click(emptyCanvas.x, emptyCanvas.y);
      const now = await this.note(edit.name);
      expect(now, `${edit.name} changes something\n${this.report()}`).not.toBe(steps.at(-1));
      steps.push(now);
    }
    const press = async (key: string, expected: string) => {
      await this.page.keyboard.press(key);
      const now = await this.note(key, expected).catch(() => "");
      expect(now, `after ${key}\n${this.report()}`).toBe(expected);
    };
    for (let i = edits.length - 1; i >= 0; i--) await press("Control+z", steps[i]);
    for (let i = 1; i <= edits.length; i++) await press("Control+y", steps[i]);
    await press("Control+y", steps[edits.length]);
  }
}

/** An envelope made through the page's native function, saved and loaded into a fresh instance; the page opened on it. */
async function openOnLoadedEnvelope(): Promise<{ page: Page; envId: string }> {
  await session.open(".react-flow__node-lfoDrawer", LARGE);
  await session.emit("__juce__invoke", { name: "requestAddComponent", params: [{ type: "env", x: 700, y: 500 }], resultId: 1e9 });
  const envelopes = async () => elements(await session.state(), /^Props$/).filter((p) => p.attrs.nodeMode === "ENV");
  await until(envelopes, (list) => list.length === 1);
  const file = `${session.host.home}/envelope.state`;
  await session.command(`save ${file}`, "saved ");
  const since = session.host.lines.length;
  await session.command(`load ${file}`, "loaded ");
  await session.host.nextAddress(since);
  const page = await session.open(".env-sidebar", LARGE);
  const xml = await session.state();
  const envId = /<(\w+) [^>]*id="([^"]+)"[^>]*>\s*<Props [^>]*nodeMode="ENV"/.exec(xml)![2];
  return { page, envId };
}

/** The envelope's stages and points in the state, its links' offsets, and the stage values its page shows. */
function envelopeSeen(page: Page, envId: string) {
  return async () => {
    const xml = await session.state();
    const node = nodeSection(xml, envId);
    const props = elements(node, /^Props$/)[0].attrs;
    const stages = ["envDelay", "envAttack", "envHold", "envDecay", "envSustain", "envRelease"].map((s) => Number(props[s]).toFixed(4)).join(" ");
    const points = storedCurve(node).map((p) => `${p.x.toFixed(4)},${p.y.toFixed(3)},${p.tension.toFixed(3)}`).join(" ");
    const links = elements(xml, /.*/)
      .filter((e) => e.attrs.destProp !== undefined)
      .map((e) => `${e.attrs.destProp} offset ${e.attrs.StageOffset}`)
      .join(", ");
    // Release's text is left out: its first value, 1125 ms, stands on a
    // rounding edge that the page's points reach from either side.
    const shown = (await page.locator(".env-stage-value").allTextContents()).slice(0, 5).join(" ");
    return `stages ${stages} | points ${points} | links [${links}] | shown ${shown}`;
  };
}

/** Drags a stage's slider from its value to a fraction of its length. */
async function slideStage(page: Page, prop: string, fraction: number): Promise<void> {
  const slider = page.locator(`.env-stage-row[data-stage="${prop}"] .env-stage-slider`);
  const box = (await slider.boundingBox())!;
  const at = Number(await slider.inputValue()) / Number(await slider.getAttribute("max"));
  const y = box.y + box.height / 2;
  await session.drag({ x: box.x + 8 + (box.width - 16) * at, y }, { x: box.x + 8 + (box.width - 16) * fraction, y });
}

/** Drags the handle of a curve segment by `dy` pixels. */
async function bendSegment(nodeId: string, index: number, dy: number): Promise<void> {
  const handle = session.node(nodeId).locator(".segment-handle").nth(index);
  const box = (await handle.boundingBox())!;
  const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  await session.drag(at, { x: at.x, y: at.y + dy });
}

describe("the first curve edits after the page opens", () => {
  it("undoes and redoes a shape click and a Snap click one press each, and after a reload a shape and a capture", async () => {
    const page = await session.open(".react-flow__node-lfoDrawer .segment-handle", LARGE);
    const lfoId = (await session.nodeIds("lfoDrawer"))[0];
    const lfo = session.node(lfoId);
    const seen = async () => {
      const node = nodeSection(await session.state(), lfoId);
      const props = elements(node, /^Props$/)[0].attrs;
      const snapshots = elements(node, /^Snapshot\d+$/).length;
      const snapShown = await lfo.getByTitle("Snap", { exact: true }).evaluate((b) => b.classList.contains("on"));
      const curve = storedCurve(node).map((p) => `${p.x},${p.y},${p.tension}`).join(" ");
      return `snap ${props.snap} (shown ${snapShown}) | snapshots ${snapshots} | curve ${curve}`;
    };
    await new PressLog(page, seen, lfoId).undoAndRedoEach([
      { name: "Triangle clicked", make: () => lfo.getByTitle("Triangle", { exact: true }).click() },
      { name: "Snap clicked", make: () => lfo.getByTitle("Snap", { exact: true }).click() },
    ]);

    await page.reload();
    await session.node(lfoId).locator(".segment-handle").first().waitFor();
    await new PressLog(page, seen, lfoId).undoAndRedoEach([
      { name: "Saw Up clicked", make: () => lfo.getByTitle("Saw Up", { exact: true }).click() },
      {
        name: "Capture clicked in the Morph tab",
        make: async () => {
          await lfo.locator(".lfo-tab", { hasText: "Morph" }).click();
          await lfo.locator(".lfo-morph-btn", { hasText: "CAP" }).click();
        },
      },
    ]);
    expect(session.pageErrors).toEqual([]);
  });
});

describe("an envelope's stage and tension drags", () => {
  it("undoes and redoes each stage drag one press each, back to the value before it", async () => {
    const { page, envId } = await openOnLoadedEnvelope();
    const log = new PressLog(page, envelopeSeen(page, envId), envId);
    await log.undoAndRedoEach([
      { name: "Hold dragged", make: () => slideStage(page, "envHold", 0.25) },
      { name: "Delay dragged", make: () => slideStage(page, "envDelay", 0.25) },
      { name: "Attack dragged", make: () => slideStage(page, "envAttack", 0.4) },
      { name: "Sustain dragged", make: () => slideStage(page, "envSustain", 0.08) },
    ]);
  });

  it("undoes and redoes a tension drag made right after a stage drag", async () => {
    const { page, envId } = await openOnLoadedEnvelope();
    const log = new PressLog(page, envelopeSeen(page, envId), envId);
    await log.undoAndRedoEach([
      { name: "attack's tension dragged", make: () => bendSegment(envId, 0, 20) },
      { name: "Hold dragged", make: () => slideStage(page, "envHold", 0.25) },
      { name: "attack's tension dragged again", make: () => bendSegment(envId, 0, 20) },
      { name: "Decay dragged", make: () => slideStage(page, "envDecay", 0.1) },
      { name: "Release dragged", make: () => slideStage(page, "envRelease", 0.6) },
    ]);
  });
});

describe("a macro linked to an envelope stage", () => {
  it("plays the stage's own value plus the link's offset, gives it back on the link's undo, and keeps it through a save", async () => {
    const { page, envId } = await openOnLoadedEnvelope();
    const macroId = (await session.nodeIds("macro"))[0];
    const typeMacro = async (text: string) => {
      await session.node(macroId).locator(".node-value").click();
      await page.keyboard.type(text);
      await page.keyboard.press("Enter");
      await page.mouse.click(emptyCanvas.x, emptyCanvas.y);
    };
    const attack = async () => Number(elements(nodeSection(await session.state(), envId), /^Props$/)[0].attrs.envAttack);
    // What plays: the envelope carrier's Attack slider on the slot track.
    const carrierAttack = async () => {
      const tracks = await session.tracks();
      for (const track of tracks)
        for (const [fx, effect] of track.fx.entries()) {
          const param = effect.params.indexOf("Attack");
          if (effect.name.startsWith("JS: Quorvel") && param >= 0) return session.param(String(track.index), fx, param);
        }
      return Number.NaN;
    };
    const seen = envelopeSeen(page, envId);
    const log = new PressLog(page, async () => `${await seen()} | macro ${elements(nodeSection(await session.state(), macroId), /^Macro\d+$/)[0].attrs.Value}`, envId);
    await typeMacro("50%");
    const unlinked = await log.note("macro at a half");
    expect(await attack()).toBeCloseTo(0.15, 6);

    const handle = (id: string, name: string) => `.react-flow__node[data-id="${id}"] .react-flow__handle[data-handleid="${name}"]`;
    const output = await session.centre(handle(macroId, "output"));
    await page.mouse.move(output.x, output.y);
    await page.mouse.down();
    await session.dropOn(handle(envId, "env-attack"));
    await page.mouse.click(emptyCanvas.x, emptyCanvas.y);
    // 0.15 + 0.5 × 0.5, shown as 1.00 s, in the state, the page and the carrier.
    const linked = await log.note("macro linked to Attack");
    expect(await attack(), log.report()).toBeCloseTo(0.4, 6);
    expect(linked).toContain("envAttack offset 0.25");
    expect(linked).toMatch(/shown \S+ 1\.00\s?s/);
    await expect.poll(carrierAttack).toBeCloseTo(0.4, 5);

    await page.keyboard.press("Control+z");
    expect(await log.note("Control+z", unlinked)).toBe(unlinked);
    await expect.poll(carrierAttack).toBeCloseTo(0.15, 5);
    await page.keyboard.press("Control+y");
    expect(await log.note("Control+y", linked)).toBe(linked);
    await expect.poll(carrierAttack).toBeCloseTo(0.4, 5);

    // Macro 0 leaves the stage its own value.
    await typeMacro("0%");
    await until(attack, (a) => Math.abs(a - 0.15) < 1e-6);
    expect(await attack(), log.report()).toBeCloseTo(0.15, 6);
    await typeMacro("50%");
    await until(attack, (a) => Math.abs(a - 0.4) < 1e-6);

    // Saved while linked and loaded again: the same stage, the offset taken once.
    const file = `${session.host.home}/linked.state`;
    await session.command(`save ${file}`, "saved ");
    const since = session.host.lines.length;
    await session.command(`load ${file}`, "loaded ");
    await session.host.nextAddress(since);
    await session.open(".env-sidebar", LARGE);
    await session.command("wait 10", "waited");
    expect(await attack()).toBeCloseTo(0.4, 6);
    await expect.poll(carrierAttack).toBeCloseTo(0.4, 5);
    await expect.poll(() => session.current.locator(`.env-stage-row[data-stage="envAttack"] .env-stage-value`).textContent()).toMatch(/^1\.00\s?s$/);
    expect(session.pageErrors).toEqual([]);
  });
});
