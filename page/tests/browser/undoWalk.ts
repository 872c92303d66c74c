// The page-side undo checker: from a seed, a run of gestures made through the
// real page as a user makes them, then undone one Ctrl+Z at a time and redone
// one Ctrl+Y at a time, the plug-in's state read after each. After the k-th
// undo the state must be the one before the last k gestures, after the k-th
// redo the one after the first k; a page reload at a point the seed picks
// changes nothing. No model of what a gesture does is needed: the states the
// gestures themselves made are the oracle.
import type { Locator, Page } from "playwright-core";
import { framesDrawn } from "./harness";
import { elements, type HostSession, type XY } from "./hostSession";

/** A small seeded generator (mulberry32): the same seed gives the same run. */
export class Rng {
  private s: number;
  constructor(seed: number) {
    this.s = seed >>> 0;
  }
  next(): number {
    this.s = (this.s + 0x6d2b79f5) >>> 0;
    let t = this.s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  }
  int(n: number): number {
    return Math.floor(this.next() * n);
  }
  pick<T>(list: readonly T[]): T {
    return list[this.int(list.length)];
  }
  between(lo: number, hi: number): number {
    return lo + this.next() * (hi - lo);
  }
}

// What changes in the state by itself, never through an undo step: where
// each LFO stands in its cycle, and the page's view of each slot.
const MOVES_BY_ITSELF = /\s(lfoPosition|Zoom|PanX|PanY)="[^"]*"/g;

/**
 * The state as lines, one for each element ("Path/To/Element (its id)") and one for
 * each of its attributes in name order ("Path/To/Element @name=value"), with
 * what moves by itself left out: two states compare line by line, and the
 * first line that differs names the element and attribute.
 */
export function stateLines(xml: string): string[] {
  const text = xml.replace(MOVES_BY_ITSELF, "");
  const lines: string[] = [];
  const path: string[] = [];
  for (const m of text.matchAll(/<(\/?)([A-Za-z_][\w.-]*)((?:\s+[\w.:-]+\s*=\s*"[^"]*")*)\s*(\/?)>/g)) {
    const [, closing, type, attrText, selfClosing] = m;
    if (closing) {
      path.pop();
      continue;
    }
    path.push(type);
    const at = path.join("/");
    const id = /\sid\s*=\s*"([^"]*)"/.exec(attrText)?.[1];
    lines.push(id ? `${at} (${id})` : at);
    const attrs = [...attrText.matchAll(/([\w.:-]+)\s*=\s*"([^"]*)"/g)].map((a) => `${at} @${a[1]}=${a[2]}`).sort();
    lines.push(...attrs);
    if (selfClosing) path.pop();
  }
  return lines;
}

/** Where two states' lines first differ, with a few lines of each around it; "" when they are the same. */
export function firstDifference(expected: string[], actual: string[]): string {
  const n = Math.max(expected.length, actual.length);
  let i = 0;
  while (i < n && expected[i] === actual[i]) i++;
  if (i === n) return "";
  const around = (lines: string[]) => lines.slice(Math.max(0, i - 3), i + 8).map((l, k) => `${Math.max(0, i - 3) + k === i ? ">" : " "} ${l}`).join("\n");
  // Elements only one of the states holds, or holds elsewhere in its order.
  const elementsOf = (lines: string[]) => lines.filter((l) => !l.includes(" @"));
  const [e, a] = [elementsOf(expected), elementsOf(actual)];
  const missing = e.filter((l) => !a.includes(l));
  const extra = a.filter((l) => !e.includes(l));
  const order = missing.length === 0 && extra.length === 0 && e.some((l, k) => a[k] !== l) ? `\nthe same elements in another order:\n  ${a.join("\n  ")}` : "";
  const elementsNote =
    (missing.length > 0 ? `\nonly expected: ${missing.join(", ")}` : "") + (extra.length > 0 ? `\nonly actual: ${extra.join(", ")}` : "") + order;
  return `line ${i}:\nexpected:\n${around(expected)}\nactual:\n${around(actual)}${elementsNote}`;
}

/**
 * Waits until the view and the nodes' drawn boxes stay the same from one
 * frame to the next (without expect.poll, which a test run at once with
 * others cannot call).
 */
export async function graphAtRest(page: Page): Promise<void> {
  const drawn = () =>
    page.evaluate(() =>
      JSON.stringify([
        (document.querySelector(".react-flow__viewport") as HTMLElement | null)?.style.transform ?? "",
        [...document.querySelectorAll(".react-flow__node")].map((n) => n.getBoundingClientRect()),
      ]),
    );
  for (let i = 0; i < 200; i++) {
    const before = await drawn();
    await framesDrawn(page);
    if ((await drawn()) === before) return;
  }
  throw new WalkFailure("the canvas never came to rest");
}

const same = (a: string[], b: string[]) => a.length === b.length && a.every((l, i) => l === b[i]);

/** The run's parameters: its seed, the number of gestures, and which gestures may be drawn. */
export type WalkOptions = { seed: number; gestures: number; only?: readonly string[]; log?: (line: string) => void };

export type WalkResult = { seed: number; made: string[]; reloadAt: string };

export class WalkFailure extends Error {}

type Gesture = {
  name: string;
  /** How often it is drawn, against the others. */
  weight: number;
  /** Makes the gesture and describes it; null when it found nothing to act on. */
  run: (w: Walk) => Promise<string | null>;
};

/** The drawn box of an element in client coordinates. */
type Box = { x: number; y: number; width: number; height: number };
const mid = (b: Box): XY => ({ x: b.x + b.width / 2, y: b.y + b.height / 2 });

export class Walk {
  readonly rng: Rng;
  xml = "";

  constructor(
    readonly session: HostSession,
    readonly options: WalkOptions,
  ) {
    this.rng = new Rng(options.seed);
  }

  get page(): Page {
    return this.session.current;
  }

  private last = Date.now();
  log(line: string): void {
    const now = Date.now();
    this.options.log?.(`${line} (${now - this.last} ms)`);
    this.last = now;
  }

  // ---- reading the state ----

  async read(): Promise<string[]> {
    this.xml = await this.session.state();
    return stateLines(this.xml);
  }

  /**
   * The state once it rests: read again after the plug-in's timer has ticked
   * and the page has drawn, until two reads agree.
   */
  async resting(): Promise<string[]> {
    let before = await this.read();
    for (let i = 0; i < 50; i++) {
      await this.session.command("wait 3 0", "waited");
      await framesDrawn(this.page, 1);
      const now = await this.read();
      if (same(now, before)) return now;
      before = now;
    }
    throw new WalkFailure("the state never came to rest");
  }

  /** The resting state once it differs from `from`; null when it stays as it was for `timeoutMs`. */
  async changedFrom(from: string[], timeoutMs: number): Promise<string[] | null> {
    const end = Date.now() + timeoutMs;
    while (Date.now() < end) {
      if (!same(await this.read(), from)) return this.resting();
      await new Promise((r) => setTimeout(r, 40));
    }
    const last = await this.resting();
    return same(last, from) ? null : last;
  }

  /** The resting state once it is `expected`; the resting state it stayed in otherwise. */
  async reaches(expected: string[], timeoutMs = 10_000): Promise<string[]> {
    const end = Date.now() + timeoutMs;
    while (Date.now() < end) {
      if (same(await this.read(), expected)) break;
      await new Promise((r) => setTimeout(r, 40));
    }
    return this.resting();
  }

  // ---- the canvas ----

  graphAtRest(): Promise<void> {
    return graphAtRest(this.page);
  }

  /** Ids of the drawn nodes of a React Flow type whose boxes lie inside the canvas's pane. */
  async visible(type: string, where = ""): Promise<string[]> {
    return this.page.evaluate(
      ([type, where]) => {
        const pane = document.querySelector(".react-flow__pane")!.getBoundingClientRect();
        return [...document.querySelectorAll(`.react-flow__node-${type}${where}`)]
          .filter((n) => {
            const r = n.getBoundingClientRect();
            return r.width > 20 && r.left >= pane.left && r.top >= pane.top + 30 && r.right <= pane.right && r.bottom <= pane.bottom;
          })
          .map((n) => n.getAttribute("data-id") ?? "");
      },
      [type, where] as const,
    );
  }

  node(id: string): Locator {
    return this.session.node(id);
  }

  /**
   * Points of the pane where nothing is drawn over the canvas, on a grid:
   * where a click lands on the empty canvas (or, with `inComment`, on a
   * comment's box and nothing inside it).
   */
  async emptyPoints(inComment = false): Promise<XY[]> {
    return this.page.evaluate((inComment) => {
      const pane = document.querySelector(".react-flow__pane")!.getBoundingClientRect();
      const points: { x: number; y: number }[] = [];
      for (let y = pane.top + 60; y < pane.bottom - 40; y += 37)
        for (let x = pane.left + 70; x < pane.right - 40; x += 41) {
          const top = document.elementFromPoint(x, y);
          if (!top) continue;
          const node = top.closest(".react-flow__node");
          const edge = top.closest(".react-flow__edge");
          if (edge || top.closest(".react-flow__controls, .react-flow__panel, .hint-bar")) continue;
          if (inComment) {
            if (node?.classList.contains("react-flow__node-comment") && !top.closest("input, button, .comment-title")) points.push({ x, y });
          } else if (!node && top.classList.contains("react-flow__pane")) points.push({ x, y });
        }
      return points;
    }, inComment);
  }

  /** Clicks the empty canvas, as a user does to leave what they edited (selection and fields). */
  async clickEmpty(): Promise<void> {
    // The pane's lower right corner when nothing is drawn there, else any empty point.
    const corner = await this.page.evaluate(() => {
      const pane = document.querySelector(".react-flow__pane")!.getBoundingClientRect();
      const at = { x: pane.right - 30, y: pane.bottom - 30 };
      return document.elementFromPoint(at.x, at.y)?.classList.contains("react-flow__pane") ? at : null;
    });
    const points = corner ? [corner] : await this.emptyPoints();
    const at = points.length > 0 ? points[points.length - 1] : { x: 1580, y: 980 };
    await this.page.mouse.click(at.x, at.y);
  }

  /** Whether a click at the middle of what the locator names lands on it (no other node drawn over it). */
  async reachable(locator: Locator): Promise<boolean> {
    if ((await locator.count()) === 0) return false;
    return locator.first().evaluate((e) => {
      const r = e.getBoundingClientRect();
      const top = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
      return top !== null && (e === top || e.contains(top));
    });
  }

  async box(locator: Locator): Promise<Box | null> {
    if ((await locator.count()) === 0) return null;
    return locator.first().boundingBox();
  }

  /** Presses at `from`, moves to `to` in steps and lets go. */
  async drag(from: XY, to: XY, modifiers: string[] = []): Promise<void> {
    const keyboard = this.page.keyboard;
    for (const key of modifiers) await keyboard.down(key);
    await this.session.drag(from, to);
    for (const key of modifiers.reverse()) await keyboard.up(key);
  }

  /** Selects the nodes: a click on the first, Ctrl+click on the others. */
  async select(ids: string[]): Promise<boolean> {
    for (const [i, id] of ids.entries()) {
      const box = await this.box(this.node(id));
      if (!box) return false;
      await this.page.mouse.move(box.x + box.width * 0.4, box.y + 6);
      if (i > 0) await this.page.keyboard.down("Control");
      await this.page.mouse.down();
      await this.page.mouse.up();
      if (i > 0) await this.page.keyboard.up("Control");
    }
    await framesDrawn(this.page);
    const selected = await this.page.locator(".react-flow__node.selected").evaluateAll((ns) => ns.map((n) => n.getAttribute("data-id")));
    return ids.every((id) => selected.includes(id));
  }

  /** The ids of the state's elements whose type matches, by their "id" attribute. */
  ids(type: RegExp): string[] {
    return elements(this.xml, type).map((e) => e.attrs.id);
  }
}

// ---- the gestures ----

const nodeTypes = { macro: "macro", lfo: "lfoDrawer", control: "control", knob: "knob" } as const;

async function addFromMenu(w: Walk, type: "macro" | "lfo" | "control"): Promise<string | null> {
  const inComment = (await w.page.locator(".react-flow__node-comment").count()) > 0 && w.rng.next() < 0.5;
  const points = await w.emptyPoints(inComment);
  if (points.length === 0) return null;
  const at = w.rng.pick(points);
  const label = { macro: "Add Macro", lfo: "Add LFO", control: "Add Control" }[type];
  await w.session.canvasMenu(at, label);
  return `${label}${inComment ? " in a comment" : ""} at ${Math.round(at.x)},${Math.round(at.y)}`;
}

/** Types a value into a macro's or a knob's value field. */
async function typeValue(w: Walk, type: "macro" | "knob"): Promise<string | null> {
  const ids = await w.visible(nodeTypes[type]);
  if (ids.length === 0) return null;
  const id = w.rng.pick(ids);
  const field = w.node(id).locator(".node-value");
  if (!(await w.reachable(field))) return null;
  await field.click();
  const input = w.node(id).locator(".node-value-input");
  await input.waitFor();
  const shown = await input.inputValue();
  let value = "";
  if (type === "macro") {
    do value = w.rng.between(0, 1).toFixed(2);
    while (value === shown);
  } else {
    // A knob's value in REAPER's display: a number the effect parses into its range.
    const number = parseFloat(shown.replace(/[^\d.-]/g, "")) || 0;
    value = String(Math.round(number * w.rng.between(0.3, 0.9) + w.rng.int(5) + 1));
  }
  await input.fill(value);
  await input.press("Enter");
  return `type ${value} into ${type} ${id}`;
}

async function dragKnob(w: Walk, type: "macro" | "knob"): Promise<string | null> {
  const ids = await w.visible(nodeTypes[type]);
  if (ids.length === 0) return null;
  const id = w.rng.pick(ids);
  const head = await w.box(w.node(id).locator(".knob-body"));
  if (!head) return null;
  const from = mid(head);
  const dy = Math.round(w.rng.between(20, 60)) * (w.rng.next() < 0.5 ? -1 : 1);
  await w.drag(from, { x: from.x, y: from.y + dy });
  return `drag ${type} ${id} by ${dy}`;
}

const handle = (id: string, handleId: string) => `.react-flow__node[data-id="${id}"] .react-flow__handle[data-handleid="${handleId}"]`;

/** Drags from a modulator's output to a target handle; lets go on the handle once the canvas takes it as the end. */
async function linkHandles(w: Walk, from: string, to: string): Promise<boolean> {
  const page = w.page;
  const start = await w.box(page.locator(from));
  const end = await w.box(page.locator(to));
  if (!start || !end) return false;
  const a = mid(start);
  const b = mid(end);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3, { steps: 4 });
  await page.mouse.move(b.x, b.y, { steps: 6 });
  let taken = false;
  for (let i = 0; i < 20 && !taken; i++) {
    await page.mouse.move(b.x + 1, b.y);
    await page.mouse.move(b.x, b.y);
    taken = await page.locator(to).first().evaluate((h) => h.classList.contains("connectingto") && h.classList.contains("valid"));
  }
  if (!taken) {
    // Not an end the canvas takes: let go on the empty canvas, which makes nothing.
    await page.keyboard.press("Escape");
  }
  await page.mouse.up();
  return taken;
}

type LinkKind = "plain" | "macro" | "stage" | "relink";

/**
 * Drags from a macro's or LFO's output onto a handle: a knob's, a macro's,
 * an LFO's rate or morph ("plain"), a macro's ("macro"), an envelope's stage ("stage"), or a link
 * node's input, which moves the link to that source ("relink").
 */
async function link(w: Walk, kind: LinkKind): Promise<string | null> {
  const sources = [...(await w.visible("macro")), ...(await w.visible("lfoDrawer", ":not(:has(.env-sidebar))"))];
  if (sources.length === 0) return null;
  const source = w.rng.pick(sources);
  const targets: string[] = [];
  if (kind === "plain") {
    for (const id of await w.visible("knob")) targets.push(handle(id, "input"));
  }
  if (kind === "macro") for (const id of await w.visible("macro")) if (id !== source) targets.push(handle(id, "input"));
  if (kind === "relink") for (const id of await w.visible("control")) targets.push(handle(id, "input"));
  for (const id of await w.visible("lfoDrawer")) {
    if (id === source) continue;
    const env = (await w.node(id).locator(".env-sidebar").count()) > 0;
    if (env && kind === "stage") targets.push(...["env-delay", "env-attack", "env-hold", "env-decay", "env-sustain", "env-release"].map((h) => handle(id, h)));
    if (!env && kind === "plain") targets.push(handle(id, "input"), handle(id, "morph"));
  }
  if (targets.length === 0) return null;
  const target = w.rng.pick(targets);
  const taken = await linkHandles(w, handle(source, "output"), target);
  return `link ${source} to ${target.replace(/\.react-flow__node\[data-id="([^"]+)"\] \.react-flow__handle\[data-handleid="([^"]+)"\]/, "$1 $2")}${taken ? "" : " (not taken)"}`;
}

/** Alt+click on a link's line takes the link away. */
async function altClickLink(w: Walk): Promise<string | null> {
  const points = await w.page.evaluate(() => {
    const pane = document.querySelector(".react-flow__pane")!.getBoundingClientRect();
    return [...document.querySelectorAll(".react-flow__edge")].flatMap((edge) => {
      const path = edge.querySelector("path.react-flow__edge-path") as SVGPathElement | null;
      const matrix = path?.getScreenCTM();
      if (!path || !matrix) return [];
      const length = path.getTotalLength();
      for (const f of [0.5, 0.4, 0.6, 0.3, 0.7]) {
        const p = path.getPointAtLength(length * f);
        const x = matrix.a * p.x + matrix.c * p.y + matrix.e;
        const y = matrix.b * p.x + matrix.d * p.y + matrix.f;
        if (x < pane.left + 50 || x > pane.right - 10 || y < pane.top + 40 || y > pane.bottom - 10) continue;
        if (document.elementFromPoint(x, y)?.closest(".react-flow__edge") === edge) return [{ id: edge.getAttribute("data-id") ?? "", x, y }];
      }
      return [];
    });
  });
  if (points.length === 0) return null;
  const at = w.rng.pick(points);
  await w.page.keyboard.down("Alt");
  await w.page.mouse.click(at.x, at.y);
  await w.page.keyboard.up("Alt");
  return `Alt+click link ${at.id}`;
}

async function linkDepth(w: Walk): Promise<string | null> {
  const ids = await w.visible("control");
  if (ids.length === 0) return null;
  const id = w.rng.pick(ids);
  const track = await w.box(w.node(id).locator(".control-depth .nodrag").last());
  if (!track) return null;
  const f = w.rng.between(0.05, 0.95);
  const from = mid(track);
  const to = { x: track.x + track.width * f, y: from.y };
  await w.drag({ x: track.x + track.width * w.rng.between(0.1, 0.9), y: from.y }, to);
  return `drag depth of ${id} to ${f.toFixed(2)}`;
}

async function linkToggle(w: Walk): Promise<string | null> {
  const ids = await w.visible("control");
  if (ids.length === 0) return null;
  const id = w.rng.pick(ids);
  const toggles = w.node(id).locator(".control-toggle");
  const n = await toggles.count();
  if (n === 0) return null;
  // Mostly the bypass (the last), sometimes bipolar or direction.
  const i = w.rng.next() < 0.6 ? n - 1 : w.rng.int(n);
  if (!(await w.reachable(toggles.nth(i)))) return null;
  const title = await toggles.nth(i).getAttribute("title");
  await toggles.nth(i).click();
  return `toggle ${title} of ${id}`;
}

async function lfoIds(w: Walk, env: boolean): Promise<string[]> {
  const ids = await w.visible("lfoDrawer");
  const out: string[] = [];
  for (const id of ids) if (((await w.node(id).locator(".env-sidebar").count()) > 0) === env && (await w.node(id).locator(".lfo-middle-row").count()) > 0) out.push(id);
  return out;
}

async function lfoTab(w: Walk, id: string, tab: string): Promise<void> {
  await w.node(id).locator(".lfo-tab", { hasText: tab }).click();
}

const SHAPES = ["Sine", "Triangle", "Saw Up", "Saw Down", "Square"];

async function lfoShape(w: Walk): Promise<string | null> {
  const ids = await lfoIds(w, false);
  if (ids.length === 0) return null;
  const id = w.rng.pick(ids);
  await lfoTab(w, id, "Basics");
  const buttons = w.node(id).locator(".lfo-shape-btn");
  const titles = (await buttons.evaluateAll((bs) => bs.map((b) => b.getAttribute("title") ?? ""))).filter((t) => t);
  if (titles.length === 0) return null;
  const wanted = titles.filter((t) => SHAPES.includes(t));
  const title = w.rng.pick(wanted.length > 0 ? wanted : titles);
  await w.node(id).locator(`.lfo-shape-btn[title="${title}"]`).click();
  return `shape ${title} on ${id}`;
}

async function lfoSwitch(w: Walk): Promise<string | null> {
  const ids = await lfoIds(w, false);
  if (ids.length === 0) return null;
  const id = w.rng.pick(ids);
  const node = w.node(id);
  const choices: { name: string; target: Locator }[] = [
    { name: "Gate", target: node.locator(".lfo-switch", { hasText: "Gate" }) },
    { name: "Loop/Once", target: node.locator(".lfo-oneshot button:not(.on)") },
    { name: "SYNC/FREE", target: node.locator(".lfo-sync-mode button:not(.on)") },
    { name: "Snap", target: node.locator('.lfo-footer-icon[title="Snap"]') },
    { name: "bypass", target: node.locator(".lfo-active-btn") },
  ];
  if (await node.locator(".lfo-switch", { hasText: "Retrig" }).isEnabled()) choices.push({ name: "Retrig", target: node.locator(".lfo-switch", { hasText: "Retrig" }) });
  const choice = w.rng.pick(choices);
  if (!(await w.reachable(choice.target))) return null;
  await choice.target.first().click();
  return `switch ${choice.name} on ${id}`;
}

/** Drags one of an LFO's points (anchors) somewhere else in its canvas. */
async function pointDrag(w: Walk): Promise<string | null> {
  const ids = await lfoIds(w, false);
  if (ids.length === 0) return null;
  const id = w.rng.pick(ids);
  const anchors = w.node(id).locator(".anchor-handle");
  const n = await anchors.count();
  if (n === 0) return null;
  const i = w.rng.int(n);
  const canvas = await w.box(w.node(id).locator(".lfo-canvas-container svg"));
  const at = await w.box(anchors.nth(i));
  if (!canvas || !at) return null;
  const from = mid(at);
  const to = { x: from.x + w.rng.between(-20, 20), y: canvas.y + canvas.height * w.rng.between(0.1, 0.9) };
  await w.drag(from, to);
  return `drag point ${i} of ${id} by ${Math.round(to.x - from.x)},${Math.round(to.y - from.y)}`;
}

async function morph(w: Walk): Promise<string | null> {
  const ids = await lfoIds(w, false);
  if (ids.length === 0) return null;
  const id = w.rng.pick(ids);
  await lfoTab(w, id, "Morph");
  const node = w.node(id);
  const snapshots = await node.locator(".lfo-snapshot").count();
  const slider = await w.box(node.locator(".lfo-morph-slider"));
  if (snapshots >= 2 && slider && w.rng.next() < 0.5) {
    const f = w.rng.between(0.02, 0.98);
    await w.page.mouse.click(slider.x + slider.width / 2, slider.y + slider.height * f);
    return `morph of ${id} to ${f.toFixed(2)}`;
  }
  // A capture of the shape shown, with another shape put in place first when one was captured already.
  await node.locator(".lfo-morph-btn", { hasText: "CAP" }).click();
  return `capture on ${id}`;
}

async function envStage(w: Walk): Promise<string | null> {
  const ids = await lfoIds(w, true);
  if (ids.length === 0) return null;
  const id = w.rng.pick(ids);
  const sliders = w.node(id).locator(".env-stage-slider");
  const n = await sliders.count();
  if (n === 0) return null;
  const i = w.rng.int(n);
  const box = await w.box(sliders.nth(i));
  if (!box) return null;
  const stage = await w.node(id).locator(".env-stage-row").nth(i).getAttribute("data-stage");
  const value = Number(await sliders.nth(i).inputValue());
  const max = Number(await sliders.nth(i).getAttribute("max"));
  // The thumb where the value puts it (the track's ends less the thumb's half width), dragged along.
  const thumb = 6;
  const from = { x: box.x + thumb + (box.width - 2 * thumb) * (value / max), y: box.y + box.height / 2 };
  const f = w.rng.between(0.02, 0.7);
  const to = { x: box.x + thumb + (box.width - 2 * thumb) * f, y: from.y };
  await w.drag(from, to);
  return `drag ${stage} of ${id} to ${f.toFixed(2)}`;
}

async function envTension(w: Walk): Promise<string | null> {
  const ids = await lfoIds(w, true);
  if (ids.length === 0) return null;
  const id = w.rng.pick(ids);
  const handles = w.node(id).locator(".segment-handle");
  const n = await handles.count();
  if (n === 0) return null;
  const i = w.rng.int(n);
  const box = await w.box(handles.nth(i));
  if (!box) return null;
  const from = mid(box);
  const dy = Math.round(w.rng.between(8, 30)) * (w.rng.next() < 0.5 ? -1 : 1);
  await w.drag(from, { x: from.x, y: from.y + dy });
  return `tension ${i} of ${id} by ${dy}`;
}

async function rename(w: Walk): Promise<string | null> {
  const kinds = ["macro", "lfoDrawer", "comment"] as const;
  const kind = w.rng.pick(kinds);
  const ids = await w.visible(kind);
  if (ids.length === 0) return null;
  const id = w.rng.pick(ids);
  const name = `N${w.rng.int(1000)}`;
  const node = w.node(id);
  if (kind === "comment") {
    const title = node.locator(".comment-title");
    if (!(await w.reachable(title))) return null;
    // A double click opens the title for typing.
    await title.dblclick();
    await title.fill(name);
    await title.press("Enter");
  } else {
    const label = node.locator(kind === "macro" ? ".node-label" : ".lfo-label").first();
    if (!(await w.reachable(label))) return null;
    await label.click();
    const input = node.locator(kind === "macro" ? ".node-label-input" : ".lfo-label-input");
    await input.waitFor();
    await input.fill(name);
    await input.press("Enter");
  }
  return `rename ${id} to ${name}`;
}

async function anyNodes(w: Walk): Promise<string[]> {
  return [...(await w.visible("macro")), ...(await w.visible("knob")), ...(await w.visible("control")), ...(await w.visible("lfoDrawer"))];
}

/** Drags a node by its top edge to an empty point of the canvas. */
async function move(w: Walk): Promise<string | null> {
  const ids = await anyNodes(w);
  if (ids.length === 0) return null;
  const id = w.rng.pick(ids);
  const box = await w.box(w.node(id));
  const points = await w.emptyPoints();
  if (!box || points.length === 0) return null;
  const from = { x: box.x + box.width * 0.4, y: box.y + 6 };
  // Where the whole box lands on the empty canvas, and far enough that the
  // node goes to another cell of the grid it snaps to.
  const spots = await w.page.evaluate(
    ({ width, height, points }) =>
      points.filter((p) => {
        const x0 = p.x - width * 0.4;
        const y0 = p.y - 6;
        for (const fx of [0.02, 0.5, 0.98])
          for (const fy of [0.02, 0.5, 0.98])
            if (!document.elementFromPoint(x0 + width * fx, y0 + height * fy)?.classList.contains("react-flow__pane")) return false;
        return true;
      }),
    { width: box.width, height: box.height, points },
  );
  const far = spots.filter((p) => Math.hypot(p.x - from.x, p.y - from.y) > 220);
  if (far.length === 0) return null;
  const to = w.rng.pick(far);
  await w.drag(from, to);
  return `move ${id} by ${Math.round(to.x - from.x)},${Math.round(to.y - from.y)}`;
}

/**
 * An LFO's curve kept in a preset slot of the bank (a file, no step), then
 * loaded from that slot into another LFO: the load is the step.
 */
async function lfoPreset(w: Walk): Promise<string | null> {
  const ids = await lfoIds(w, false);
  if (ids.length < 2) return null;
  // Between LFOs of different curves: a load of the same curve changes nothing.
  const curveOf = (id: string) => {
    const at = w.xml.indexOf(`id="${id}"`);
    return at < 0 ? "" : (w.xml.slice(at, w.xml.indexOf("</Props>", at)).match(/<Anchor\d+[^>]*>/g) ?? []).join();
  };
  const from = w.rng.pick(ids);
  const others = ids.filter((i) => i !== from && curveOf(i) !== curveOf(from));
  if (others.length === 0) return null;
  const to = w.rng.pick(others);
  const slot = w.rng.int(4);
  await w.node(from).getByTitle("Save Preset").click();
  await w.node(from).locator(".lfo-preset-slot").nth(slot).click();
  await w.node(from).locator(".lfo-preset-slot.filled").first().waitFor({ timeout: 10_000 }).catch(() => undefined);
  await w.page.keyboard.press("Escape");
  if ((await w.node(from).locator(".lfo-preset-overlay").count()) > 0) await w.node(from).getByTitle("Save Preset").click();
  await w.node(to).getByTitle("Load Preset").click();
  const target = w.node(to).locator(".lfo-preset-slot").nth(slot);
  if (!(await target.evaluate((e) => e.classList.contains("filled")))) {
    await w.node(to).getByTitle("Load Preset").click();
    return null;
  }
  await target.click();
  return `preset ${slot + 1} saved from ${from}, loaded into ${to}`;
}

/** The patch the run began with, loaded again from the canvas menu. */
async function patchLoad(w: Walk): Promise<string | null> {
  const points = await w.emptyPoints();
  if (points.length === 0) return null;
  const at = w.rng.pick(points);
  await w.session.canvasMenu(at, "Load Patch...");
  await w.page.locator(".patch-row").first().click();
  await w.page.locator(".patch-footer-right .patch-button.primary").first().click();
  await w.page.locator(".patch-window").waitFor({ state: "detached" });
  return `load patch at ${Math.round(at.x)},${Math.round(at.y)}`;
}

async function align(w: Walk): Promise<string | null> {
  const ids = await anyNodes(w);
  if (ids.length < 2) return null;
  const a = w.rng.pick(ids);
  const b = w.rng.pick(ids.filter((i) => i !== a));
  if (!(await w.select([a, b]))) return null;
  const key = w.rng.pick(["w", "a", "s", "d"]);
  await w.page.keyboard.press(`Shift+${key.toUpperCase()}`);
  return `align ${a} ${b} with Shift+${key.toUpperCase()}`;
}

async function remove(w: Walk, modulators: boolean): Promise<string | null> {
  const ids = modulators
    ? [...(await w.visible("macro")), ...(await w.visible("lfoDrawer"))]
    : [...(await w.visible("knob")), ...(await w.visible("control"))];
  if (ids.length === 0) return null;
  const id = w.rng.pick(ids);
  if (w.rng.next() < 0.5) {
    if (!(await w.select([id]))) return null;
    await w.page.keyboard.press("Delete");
    return `select ${id}, Delete`;
  }
  const cross = w.node(id).locator(".node-delete, .lfo-header-right button[title='Delete']").first();
  if ((await cross.count()) === 0) return null;
  await cross.click();
  return `delete ${id} by its cross`;
}

async function copyPaste(w: Walk): Promise<string | null> {
  const ids = [...(await w.visible("macro")), ...(await w.visible("lfoDrawer"))];
  if (ids.length === 0) return null;
  const id = w.rng.pick(ids);
  if (!(await w.select([id]))) return null;
  await w.page.keyboard.press("Control+c");
  await w.clickEmpty();
  await w.page.keyboard.press("Control+v");
  return `copy ${id}, paste`;
}

async function comment(w: Walk): Promise<string | null> {
  const ids = [...(await w.visible("macro")), ...(await w.visible("knob")), ...(await w.visible("control"))].filter((id) => id);
  if (ids.length === 0) return null;
  const a = w.rng.pick(ids);
  const picked = w.rng.next() < 0.4 && ids.length > 1 ? [a, w.rng.pick(ids.filter((i) => i !== a))] : [a];
  if (!(await w.select(picked))) return null;
  const before = await w.page.locator(".react-flow__node-comment").count();
  await w.page.keyboard.press("c");
  // The new comment's title takes the keyboard: Escape leaves it as it is.
  await w.page.waitForFunction((n) => document.querySelectorAll(".react-flow__node-comment").length > n, before, { timeout: 10_000 }).catch(() => undefined);
  await w.page.keyboard.press("Escape");
  return `C around ${picked.join(" ")}`;
}

async function clearCanvas(w: Walk): Promise<string | null> {
  await w.page.getByTitle("Clear Canvas").click();
  await w.page.locator(".dialog-button-danger", { hasText: "Clear All" }).click();
  return "Clear Canvas";
}

export const GESTURES: Gesture[] = [
  { name: "add macro", weight: 3, run: (w) => addFromMenu(w, "macro") },
  { name: "add lfo", weight: 1, run: (w) => addFromMenu(w, "lfo") },
  { name: "add control", weight: 2, run: (w) => addFromMenu(w, "control") },
  { name: "type macro", weight: 3, run: (w) => typeValue(w, "macro") },
  { name: "type knob", weight: 2, run: (w) => typeValue(w, "knob") },
  { name: "drag macro", weight: 2, run: (w) => dragKnob(w, "macro") },
  { name: "drag knob", weight: 2, run: (w) => dragKnob(w, "knob") },
  { name: "link", weight: 5, run: (w) => link(w, "plain") },
  { name: "link macro", weight: 2, run: (w) => link(w, "macro") },
  { name: "link stage", weight: 2, run: (w) => link(w, "stage") },
  { name: "relink", weight: 1, run: (w) => link(w, "relink") },
  { name: "unlink", weight: 2, run: altClickLink },
  { name: "depth", weight: 3, run: linkDepth },
  { name: "link toggle", weight: 3, run: linkToggle },
  { name: "shape", weight: 3, run: lfoShape },
  { name: "switch", weight: 3, run: lfoSwitch },
  { name: "point", weight: 3, run: pointDrag },
  { name: "morph", weight: 3, run: morph },
  { name: "stage", weight: 4, run: envStage },
  { name: "tension", weight: 3, run: envTension },
  { name: "preset", weight: 1, run: lfoPreset },
  { name: "patch load", weight: 0.5, run: patchLoad },
  { name: "rename", weight: 2, run: rename },
  { name: "move", weight: 2, run: move },
  { name: "align", weight: 1, run: align },
  { name: "delete", weight: 2, run: (w) => remove(w, false) },
  { name: "delete modulator", weight: 1, run: (w) => remove(w, true) },
  { name: "copy paste", weight: 1, run: copyPaste },
  { name: "comment", weight: 1, run: comment },
  { name: "clear", weight: 0.2, run: clearCanvas },
];

/**
 * Gestures left out of a run unless asked for by name (or all with
 * FERRULO_PAGE_ALL): their undo is known to fail. A link to an envelope's
 * stage leaves its offset behind (and, driven by an LFO, the stored offset
 * moves with the LFO); the undo of a link to a macro leaves the macro's value
 * as the link drove it; a drag onto a link node's input is two steps by
 * design (the link's move, then its theme and the property its handle
 * names); a macro or LFO deleted (or cleared away) comes back on another
 * carrier effect than its own.
 */
export const HELD_BACK: readonly string[] = ["link stage", "link macro", "relink", "delete modulator", "clear"];

function draw(w: Walk, tried: Set<string>): Gesture | null {
  const pool = GESTURES.filter((g) => !tried.has(g.name) && (!w.options.only || w.options.only.includes(g.name)));
  const total = pool.reduce((s, g) => s + g.weight, 0);
  if (total === 0) return null;
  let r = w.rng.next() * total;
  for (const g of pool) if ((r -= g.weight) < 0) return g;
  return pool[pool.length - 1];
}

/**
 * Makes the run and checks it; throws a WalkFailure naming the seed, the
 * gestures made, the step and the first difference when a state is not the
 * one expected.
 */
export async function walk(session: HostSession, options: WalkOptions): Promise<WalkResult> {
  const w = new Walk(session, options);
  // A control a gesture waits for longer than this is taken as out of reach.
  w.page.setDefaultTimeout(20_000);
  const reopen = async () => {
    await w.page.reload();
    await w.page.locator(".react-flow__pane").waitFor();
    await w.page.locator(".slot-row").first().waitFor({ state: "attached" });
    await w.graphAtRest();
  };
  const made: string[] = [];
  const n = options.gestures;
  // The reload comes after one of the 3n presses and gestures (or before the first).
  const reloadPoint = w.rng.int(3 * n + 1);
  let reloadAt = "";
  let point = 0;
  const states: string[][] = [];
  const fail = (step: string, difference: string, now?: string[], before?: string[]) => {
    const equal = now ? states.findIndex((s) => same(s, now)) : -1;
    if (equal >= 0) difference += `\n(the state is the one ${equal === 0 ? "before the first gesture" : `after gesture ${equal}`})`;
    if (now && before) difference += same(now, before) ? "\nthe press changed nothing" : `\nwhat the press changed, first: ${firstDifference(before, now)}`;
    throw new WalkFailure(
      `seed ${options.seed} (FERRULO_PAGE_SEED=${options.seed} FERRULO_PAGE_GESTURES=${n}), ${step}\n` +
        `gestures:\n${made.map((g, i) => `  ${i + 1}. ${g}`).join("\n")}\n${reloadAt ? `reload ${reloadAt}\n` : ""}first difference: ${difference}`,
    );
  };
  const maybeReload = async (expected: string[], where: string) => {
    if (point++ !== reloadPoint) return;
    reloadAt = where;
    w.log(`reload ${where}`);
    await reopen();
    const now = await w.resting();
    if (!same(now, expected)) fail(`after the reload ${where}`, firstDifference(expected, now), now);
  };

  await w.clickEmpty();
  states.push(await w.resting());
  await maybeReload(states[0], "before the first gesture");
  let attempts = 0;
  while (made.length < n) {
    if (++attempts > 6 * n) throw new WalkFailure(`seed ${options.seed}: only ${made.length} of ${n} gestures changed the state in ${attempts} tries`);
    const tried = new Set<string>();
    let description: string | null = null;
    let gesture: Gesture | null = null;
    while (description === null) {
      gesture = draw(w, tried);
      if (!gesture) break;
      tried.add(gesture.name);
      try {
        description = await gesture.run(w);
      } catch (error) {
        // A control that stays covered (another node drawn over it) or
        // disabled: the gesture is left, and whatever it did is kept.
        if ((error as Error).name !== "TimeoutError") throw error;
        await w.page.keyboard.press("Escape");
        description = `${gesture.name} (left: ${(error as Error).message.split("\n")[0]})`;
      }
    }
    if (description === null) throw new WalkFailure(`seed ${options.seed}: no gesture finds anything to act on`);
    // What a user does after an edit: a click on the empty canvas.
    await w.clickEmpty();
    const after = await w.changedFrom(states[states.length - 1], 1_500);
    if (!after) {
      w.log(`  (no change) ${description}`);
      continue;
    }
    made.push(description);
    states.push(after);
    w.log(`${made.length}. ${description}`);
    await maybeReload(after, `after gesture ${made.length}`);
  }

  for (let k = 1; k <= n; k++) {
    await w.page.keyboard.press("Control+z");
    const expected = states[n - k];
    const now = await w.reaches(expected);
    w.log(`undo ${k}`);
    if (!same(now, expected)) fail(`undo ${k} of ${n} (back to the state before gesture ${n - k + 1})`, firstDifference(expected, now), now, states[n - k + 1]);
    await maybeReload(expected, `after undo ${k}`);
  }
  for (let k = 1; k <= n; k++) {
    await w.page.keyboard.press("Control+y");
    const expected = states[k];
    const now = await w.reaches(expected);
    w.log(`redo ${k}`);
    if (!same(now, expected)) fail(`redo ${k} of ${n} (gesture ${k} again)`, firstDifference(expected, now), now, states[k - 1]);
    await maybeReload(expected, `after redo ${k}`);
  }
  return { seed: options.seed, made, reloadAt };
}
