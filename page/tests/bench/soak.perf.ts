// The editor page at scale against the real plug-in, over time: the host
// program runs the plug-in in the simulated REAPER (tests/browser/hostSession.ts),
// its page in headless Chromium builds a graph of 300 modulators (200 macros,
// 100 LFOs) and 1,000 links onto 60 knobs through the page's own events, and
// then edits it for FERRULO_SOAK_MINUTES minutes (10 by default; 0 leaves
// the soak out): moves, value gestures, connections made and cut, LFO
// settings, undo and redo, one after another in a fixed random order.
// Figures only: nothing here is asserted on time.
//
// soak_slowest_edit_ms       the slowest edit's round trip: from the page
//                            event sent until the page has taken in the first
//                            message that reflects it (the value batch with
//                            the macro's value, the move's answer, the
//                            document with or without the link, the batch
//                            after an LFO setting, the document after an undo
//                            or redo), in ms; with the median and each kind's
//                            slowest
// soak_host_rss_end_per_start the host program's resident memory at the end
//                            of the edits over that at their start (1.00 is
//                            flat: no leak), with both in MB
// soak_page_heap_end_per_start the page's JS heap after a garbage collection,
//                            the same way
import { readFile } from "node:fs/promises";
import { afterAll, beforeAll, describe, it } from "vitest";
import { elements, HostSession } from "../browser/hostSession";
import { figure, heapMb } from "./inPage";
import { installSoakProbe, type Effect, type Sent, type ShownGraph } from "./soakProbe";

const MINUTES = Number(process.env.FERRULO_SOAK_MINUTES ?? "10");
const MACROS = 200;
const LFOS = 100;
const LINKS = 1000;
const KNOBS = 60;
/** An edit answered later than this counts as unanswered. */
const ANSWER_TIMEOUT_MS = 10_000;
/** What building may take for one step (a group of links is 20 documents). */
const BUILD_STEP_TIMEOUT_MS = 300_000;

type Kind = "move" | "value" | "connect" | "cut" | "lfo" | "undo" | "redo";

let session: HostSession;

beforeAll(async () => {
  if (!(MINUTES > 0)) return;
  session = await HostSession.start(["--no-demo-graph"]);
  await installSoakProbe(session.context);
});

afterAll(async () => {
  await session?.close();
});

/** A fixed sequence of pseudo-random numbers in [0, 1). */
function randomSequence(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

async function residentMb(pid: number): Promise<number> {
  const status = await readFile(`/proc/${pid}/status`, "utf8");
  const kb = /^VmRSS:\s+(\d+)/m.exec(status);
  if (!kb) throw new Error(`no resident memory in /proc/${pid}/status`);
  return Number(kb[1]) / 1024;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;

describe.skipIf(!(MINUTES > 0))("the page at scale against the real plug-in", () => {
  it(
    "soak",
    async () => {
      let page = await session.open();
      const edit = (events: Sent[], effect: Effect, timeoutMs = ANSWER_TIMEOUT_MS) =>
        page.evaluate(([events, effect, timeout]) => window.__soakProbe.edit(events, effect, timeout), [events, effect, timeoutMs] as const);
      const answered = async (what: string, events: Sent[], effect: Effect) => {
        const ms = await edit(events, effect, BUILD_STEP_TIMEOUT_MS);
        if (ms < 0) throw new Error(`no answer to ${what} within ${BUILD_STEP_TIMEOUT_MS} ms`);
        return ms;
      };
      const addAt = (type: string, x: number, y: number): Sent => [
        "__juce__invoke",
        { name: "requestAddComponent", params: [{ type, x, y }], resultId: 1e9 },
      ];
      const built = Date.now();

      // ---- Knobs: effect parameters of the project, touched in REAPER and captured ----
      const params = await knobTargets(session);
      let touched = await page.evaluate(() => window.__soakProbe.lastTouched());
      for (const [i, param] of params.entries()) {
        await session.param(param.track, param.fx, param.param, "touch");
        // Once captured, a parameter is published as "None" until the next one is touched.
        await page.waitForFunction((before) => ![before, "None"].includes(window.__soakProbe.lastTouched()), touched);
        touched = await page.evaluate(() => window.__soakProbe.lastTouched());
        await answered("a captured knob", [addAt("lastTouched", 6000 + (i % 6) * 400, (i - (i % 6)) * 50)], { kind: "added", type: "knob" });
      }

      // ---- Modulators, each through the canvas menu's request ----
      for (let i = 0; i < MACROS; i++)
        await answered("a new macro", [addAt("macro", (i % 20) * 200, Math.floor(i / 20) * 200)], { kind: "added", type: "macro" });
      for (let i = 0; i < LFOS; i++)
        await answered("a new LFO", [addAt("lfo", (i % 10) * 600, 2400 + Math.floor(i / 10) * 600)], { kind: "added", type: "lfoDrawer" });

      // ---- Links: each modulator onto 3 or 4 knobs of its own ----
      const tree = await session.state();
      const idsOf = (type: RegExp) => elements(tree, type).map((e) => e.attrs.id);
      const modulators = idsOf(/^(Macro|LFO)\d+$/);
      const knobs = idsOf(/^Param\d+$/).filter((id) => id.startsWith("knob-"));
      if (modulators.length !== MACROS + LFOS || knobs.length !== params.length)
        throw new Error(`the tree holds ${modulators.length} modulators and ${knobs.length} knobs`);
      const pairs: [string, string][] = [];
      for (const [i, source] of modulators.entries())
        for (let j = 0; j < (i < LINKS - 3 * modulators.length ? 4 : 3); j++) pairs.push([source, knobs[(i * 7 + j * 13) % knobs.length]]);
      // Sent in groups without waiting for each answer. Each link is answered
      // with the whole document, which the page would take in a thousand
      // times: it leaves them to the probe, and is opened afresh on the
      // built graph.
      await page.evaluate(() => window.__soakProbe.takeDocuments(false));
      const GROUP = 20;
      for (let first = 0; first < pairs.length; first += GROUP) {
        const group = pairs.slice(first, first + GROUP).map(([sourceId, targetId]): Sent => ["DIRECT_KNOB_CONNECTION", { sourceId, targetId, targetHandle: "input" }]);
        await answered("a group of links", group, { kind: "documents", count: group.length });
      }
      const links = elements(await session.state(), /^Param\d+$/).filter((e) => e.attrs.id.startsWith("control-"));
      if (links.length !== LINKS) throw new Error(`the tree holds ${links.length} links, not ${LINKS}`);
      const buildSeconds = (Date.now() - built) / 1000;
      page = await session.open();
      const start = await page.evaluate(() => window.__soakProbe.graph());
      if (start.links.length !== LINKS) throw new Error(`the page shows ${start.links.length} links, not ${LINKS}`);

      // ---- The edits ----
      const heapStart = await heapMb(page);
      const rssStart = await residentMb(session.host.pid);
      const random = randomSequence(60);
      const pick = <T>(list: readonly T[]) => list[Math.floor(random() * list.length)];
      const times: Record<Kind, number[]> = { move: [], value: [], connect: [], cut: [], lfo: [], undo: [], redo: [] };
      const missing: Partial<Record<Kind, number>> = {};
      let firstMissing = "";
      let undoable = 0;
      let redoable = 0;
      let graph: ShownGraph = start;
      const end = Date.now() + MINUTES * 60_000;

      // An edit: the events (the last one timed), what reflects it, and what
      // the page sends after it without waiting (a gesture's end).
      type Step = { kind: Kind; events: Sent[]; effect: Effect; after?: Sent[] };
      const next = (): Step => {
        const roll = random();
        if (roll < 0.12 && redoable > 0) return { kind: "redo", events: [["REQUEST_REDO", {}]], effect: { kind: "document" } };
        if (roll < 0.27 && undoable > 0) return { kind: "undo", events: [["REQUEST_UNDO", {}]], effect: { kind: "document" } };
        if (roll < 0.45) {
          const id = pick(modulators);
          const at = graph.positions[id] ?? { x: 0, y: 0 };
          const to = { x: Math.max(0, at.x + pick([-200, 200])), y: Math.max(0, at.y + pick([-200, 200])) };
          const payload = { leaderId: id, leaderX: to.x, leaderY: to.y, gridDeltaX: to.x - at.x, gridDeltaY: to.y - at.y, nodes: [id], parentChanges: [] };
          return { kind: "move", events: [["NODE_POSITION_CHANGED", payload]], effect: { kind: "moved", id } };
        }
        if (roll < 0.63) {
          const parentId = pick(graph.macros);
          const values = [random(), random(), Math.round(random() * 1000) / 1000];
          return {
            kind: "value",
            events: [
              ["PARAM_EDIT_STARTED", { nodeType: "macro", parentId }],
              ...values.map((val): Sent => ["REACT_PARAM_CHANGED", { nodeType: "macro", parentId, val }]),
            ],
            effect: { kind: "batch", id: parentId, value: values[2] },
            after: [["PARAM_EDIT_ENDED", { nodeType: "macro", parentId }]],
          };
        }
        if (roll < 0.8) {
          const nodeId = pick(graph.lfos);
          const val = Math.round((0.1 + random() * 9.9) * 100) / 100;
          return { kind: "lfo", events: [["LFO_PROP_CHANGED", { nodeId, prop: "freeRate", val }]], effect: { kind: "batch", id: nodeId } };
        }
        // Connect and cut: a link's knob edge cut, or a link without a knob
        // put onto one its modulator does not drive yet; the link count stays.
        const free = graph.links.filter((l) => l.source !== null && l.target === null);
        const driven = new Set(graph.links.map((l) => `${l.source} ${l.target}`));
        if (free.length > 0 && random() < 0.5) {
          const link = pick(free);
          const knob = pick(knobs.filter((k) => !driven.has(`${link.source} ${k}`)));
          return {
            kind: "connect",
            events: [["UPDATE_KNOB_CONNECTION", { type: "knob", controlId: link.id, knobId: knob, targetHandle: "input" }]],
            effect: { kind: "document", source: link.source!, target: knob, linked: true },
          };
        }
        const link = pick(graph.links.filter((l) => l.source !== null && l.target !== null));
        return {
          kind: "cut",
          events: [["REQUEST_DELETE_ITEMS", { id: link.edge, source: link.id, target: link.target }]],
          effect: { kind: "document", source: link.source!, target: link.target!, linked: false },
        };
      };

      while (Date.now() < end) {
        const step = next();
        const ms = await edit(step.events, step.effect);
        if (step.after) await page.evaluate((events) => window.__soakProbe.send(events), step.after);
        if (ms < 0) {
          missing[step.kind] = (missing[step.kind] ?? 0) + 1;
          firstMissing ||= JSON.stringify(step.events.at(-1));
        } else times[step.kind].push(ms);
        if (step.kind === "undo") (undoable--, redoable++);
        else if (step.kind === "redo") (redoable--, undoable++);
        else (undoable++, (redoable = 0));
        if (step.effect.kind === "document") graph = await page.evaluate(() => window.__soakProbe.graph());
      }

      const rssEnd = await residentMb(session.host.pid);
      const heapEnd = await heapMb(page);
      const all = Object.values(times).flat();
      if (all.length === 0) throw new Error("no edit was answered");
      const slowest = Math.max(...all);
      const kindOfSlowest = (Object.keys(times) as Kind[]).find((k) => times[k].includes(slowest));
      const perKind = (Object.keys(times) as Kind[])
        .filter((k) => times[k].length > 0)
        .map((k) => `${k} ${Math.max(...times[k]).toFixed(0)}`)
        .join(", ");
      const unanswered = Object.entries(missing).map(([kind, count]) => `${kind} ${count}`);
      console.log(
        `soak: ${modulators.length} modulators, ${knobs.length} knobs, ${pairs.length} links built in ${buildSeconds.toFixed(0)} s; ` +
          `${all.length} edits answered in ${MINUTES} min` +
          (unanswered.length > 0 ? `; NOT answered within ${ANSWER_TIMEOUT_MS / 1000} s: ${unanswered.join(", ")} (the first: ${firstMissing})` : ""),
      );
      figure("soak_slowest_edit_ms", slowest.toFixed(0), `${kindOfSlowest}; median ${median(all).toFixed(0)} ms; slowest of each kind (ms): ${perKind}`);
      figure("soak_host_rss_end_per_start", (rssEnd / rssStart).toFixed(2), `host program ${rssStart.toFixed(0)} MB at the start, ${rssEnd.toFixed(0)} MB at the end`);
      figure(
        "soak_page_heap_end_per_start",
        (heapEnd / heapStart).toFixed(2),
        `page's JS heap ${heapStart.toFixed(1)} MB at the start, ${heapEnd.toFixed(1)} MB at the end`,
      );
    },
    (MINUTES * 60 + 1800) * 1000,
  );
});

type KnobTarget = { track: string; fx: number; param: number };

// The parameters the knobs capture: the project's effects' own parameters
// (not the plug-in's, not bypass, wet or delta), with more effects added to
// the tracks until there are KNOBS of them.
async function knobTargets(session: HostSession): Promise<KnobTarget[]> {
  const list = async () => {
    const since = session.host.lines.length;
    await session.command("tracks", "track ");
    await session.command("get 0 0 0", "param ");
    const targets: KnobTarget[] = [];
    let track = "";
    for (const line of session.host.lines.slice(since)) {
      const trackLine = /^track (\d+) "([^"]*)"/.exec(line);
      if (trackLine) track = trackLine[2] === "Ferrulo" ? "" : trackLine[1];
      const fxLine = /^ {2}fx (\d+) "[^"]*": (.*)$/.exec(line);
      if (!fxLine || track === "") continue;
      for (const param of fxLine[2].matchAll(/(\d+) "([^"]*)"/g))
        if (!["Bypass", "Wet", "Delta"].includes(param[2])) targets.push({ track, fx: Number(fxLine[1]), param: Number(param[1]) });
    }
    return targets;
  };
  let targets = await list();
  for (let added = 0; targets.length < KNOBS; added++) {
    await session.command(`add-fx ${["Pad", "Drums", "Bass"][added % 3]} JS: 3-Band EQ`, "fx ");
    if (added % 3 === 2) targets = await list();
  }
  return targets.slice(0, KNOBS);
}
