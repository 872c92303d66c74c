// The editor page of the real plug-in, running in the host program with the
// simulated REAPER, in headless Chromium: what the browser tests against the
// whole product share. The REAPER side and the plug-in's state tree are read
// through the host program's commands, never through the page.
import { readdir } from "node:fs/promises";
import { join } from "node:path";
import type { BrowserContext, CDPSession, Page } from "playwright-core";
import { expect } from "vitest";
import { framesDrawn, launchChromium, Harness, settled } from "./harness";

export type XY = { x: number; y: number };
export type Element = { type: string; attrs: Record<string, string> };
export type TrackListing = { index: number; name: string; fx: { name: string; params: string[] }[] };

export class HostSession {
  page: Page | undefined;
  /**
   * Errors of every page this session opened, in order: uncaught ones and
   * those written to the console (where the bridge reports a native script
   * that failed in the page).
   */
  readonly pageErrors: string[] = [];
  /**
   * What the pages this session opened sent the plug-in, in order: page
   * events by name, and native function calls as "__juce__invoke" with
   * {name, params}.
   */
  readonly sent: { eventId: string; payload: unknown }[] = [];
  /**
   * The steps a test took through step(), in order, each with its start (ms
   * since the epoch) and, once it ended, its duration: what a test that
   * failed or ran out of time was doing.
   */
  readonly steps: { name: string; at: number; ms?: number }[] = [];
  /** With FERRULO_STEPS, the open page's debugger, ready to read where a busy script runs. */
  private debugger: CDPSession | undefined;

  private constructor(
    readonly host: Harness,
    readonly context: BrowserContext,
  ) {}

  static async start(args: string[] = []): Promise<HostSession> {
    const host = await Harness.startHost(args);
    try {
      return new HostSession(host, await launchChromium());
    } catch (error) {
      // No session to close for the test: the host ends here.
      await host.stop();
      throw error;
    }
  }

  /**
   * Runs one named step of a test. With FERRULO_STEPS set, each step's start
   * is written out as it begins, and a step still running after a minute
   * writes, each minute, whether the page still answers a script and still
   * draws frames: so that a run that stops answering names the step it
   * stopped in, and what stopped.
   */
  async step<T>(name: string, act: () => Promise<T>): Promise<T> {
    const entry: { name: string; at: number; ms?: number } = { name, at: Date.now() };
    this.steps.push(entry);
    const live = Boolean(process.env.FERRULO_STEPS);
    if (live) console.log(`${new Date(entry.at).toISOString()} step: ${name}`);
    const watch = live ? setInterval(() => void this.probe().then((state) => console.log(`${new Date().toISOString()} step still running: ${name}; ${state}`)), 60_000) : undefined;
    try {
      return await act();
    } finally {
      clearInterval(watch);
      entry.ms = Date.now() - entry.at;
    }
  }

  /**
   * Whether the open page answers a script, and draws a frame, within 5 s
   * each; when it answers no script, where its script is running (the page
   * is paused for a moment through the debugger to read its call stack: a
   * busy script answers nothing else, so the debugger is ready from the
   * page's opening on).
   */
  private async probe(): Promise<string> {
    const page = this.page;
    if (!page) return "no page open";
    const within = <V>(work: Promise<V>, answer: (value: V) => string = () => "yes") =>
      Promise.race([
        work.then(answer, (e: Error) => `failed (${e.message.split("\n")[0]})`),
        new Promise<string>((r) => setTimeout(() => r("no answer in 5 s"), 5_000)),
      ]);
    const script = await within(page.evaluate(() => document.visibilityState));
    const frame = await within(page.evaluate(() => new Promise((r) => requestAnimationFrame(r))));
    let stack = "";
    const debug = this.debugger;
    if (script !== "yes" && debug) {
      const paused = new Promise<string>((resolve) =>
        debug.once("Debugger.paused", (event) =>
          resolve(event.callFrames.slice(0, 12).map((f) => `${f.functionName || "(anonymous)"} ${f.url.split("/").pop()}:${f.location.lineNumber + 1}`).join(" < ")),
        ),
      );
      stack = `; its script runs in: ${await within(
        debug.send("Debugger.pause").then(() => paused),
        (frames) => frames,
      )}`;
    }
    return `page answers a script: ${script}; draws a frame: ${frame}${stack}`;
  }

  /** The steps taken so far, one a line, with their start and duration; the one that never ended is marked. */
  stepReport(): string {
    return this.steps
      .map((s) => `${new Date(s.at).toISOString()} ${s.ms === undefined ? "STILL RUNNING" : `${(s.ms / 1000).toFixed(1)} s`}  ${s.name}`)
      .join("\n");
  }

  /** Closes the browser and ends the host program, the program even when the browser fails to close. */
  async close(): Promise<void> {
    try {
      await this.context?.close();
    } finally {
      await this.host?.stop();
    }
  }

  /** A new tab on the editor page, at the plug-in window's size unless given, once its graph is drawn. */
  async open(waitFor = ".react-flow__pane", size = { width: 1300, height: 747 }): Promise<Page> {
    await this.page?.close();
    const page = await this.context.newPage();
    // Held from here on, so that a step's probe and a test's end picture see a page still opening.
    this.page = page;
    await page.setViewportSize(size);
    page.on("pageerror", (error) => this.pageErrors.push(error.message));
    page.on("console", (message) => void (message.type() === "error" && this.pageErrors.push(message.text())));
    page.on("websocket", (socket) => socket.on("framesent", ({ payload }) => this.recordSent(String(payload))));
    if (process.env.FERRULO_STEPS) {
      const debug = await this.context.newCDPSession(page);
      // A pause the probe asked for goes on at once, even one that comes late.
      debug.on("Debugger.paused", () => void debug.send("Debugger.resume").catch(() => undefined));
      await debug.send("Debugger.enable");
      this.debugger = debug;
    }
    await page.goto(this.host.address);
    await page.locator(waitFor).first().waitFor();
    // The editor state has arrived once the slot list shows its slots; the
    // list then slides away if the saved state has it closed.
    await page.locator(".slot-row").first().waitFor({ state: "attached" });
    await settled(page, ".slot-sidebar");
    return page;
  }

  /**
   * Saves the plug-in's state as `name` in the program's home folder, loads
   * it into a fresh instance and opens the fresh editor's page as `open`
   * does: a state the page has only ever received whole.
   */
  async reopenSaved(name: string, waitFor?: string, size?: { width: number; height: number }): Promise<Page> {
    const file = join(this.host.home!, name);
    await this.command(`save ${file}`, "saved ");
    const since = this.host.lines.length;
    await this.command(`load ${file}`, "loaded ");
    await this.host.nextAddress(since);
    return this.open(waitFor, size);
  }

  /** The plug-in's state tree as its saved state holds it (XML). */
  async state(): Promise<string> {
    const line = await this.host.ask("state", (l) => l.startsWith("state ") || l.startsWith("error:"));
    if (line.startsWith("error:")) throw new Error(line);
    return JSON.parse(line.slice("state ".length)) as string;
  }

  /** An effect parameter's normalised value in REAPER; `command` "touch" or "set …" acts on it first. */
  async param(track: string, fx: number, param: number, command = "get"): Promise<number> {
    const prefix = `param ${track} ${fx} ${param} `;
    const line = await this.host.ask(`${command} ${track} ${fx} ${param}`, (l) => l.startsWith(prefix) || l.startsWith("error:"));
    if (line.startsWith("error:")) throw new Error(line);
    return Number(line.slice(prefix.length).split(" ")[0]);
  }

  /** Values of a parameter sampled every `everyMs` for `count` samples. */
  async sample(track: string, fx: number, param: number, count: number, everyMs: number): Promise<number[]> {
    const values: number[] = [];
    for (let i = 0; i < count; i++) {
      values.push(await this.param(track, fx, param));
      await new Promise((r) => setTimeout(r, everyMs));
    }
    return values;
  }

  /**
   * Each knob as "label: track / effect / parameter", by the names REAPER
   * shows now, in sorted order; with `indices` the track's index before its
   * name ("label: 2 Pad / ...").
   */
  async knobTargets(indices = false): Promise<string[]> {
    const [xml, tracks] = [await this.state(), await this.tracks()];
    return elements(xml, /^Param\d+$/)
      .filter((e) => e.attrs.id.startsWith("knob-"))
      .map((e) => {
        const track = tracks.find((t) => t.index === Number(e.attrs.Track));
        const fx = track?.fx[Number(e.attrs.FX)];
        const trackName = indices ? `${track?.index} ${track?.name}` : track?.name;
        return `${e.attrs.Text}: ${trackName} / ${fx?.name} / ${fx?.params[Number(e.attrs.Param)]}`;
      })
      .sort();
  }

  /** Answers a command with one line that starts with `answer` (or fails with the host's error). */
  async command(command: string, answer: string): Promise<string> {
    const line = await this.host.ask(command, (l) => l.startsWith(answer) || l.startsWith("error:"));
    if (line.startsWith("error:")) throw new Error(line);
    return line;
  }

  /** Payloads of the page events of that name sent so far, or of the calls of that native function. */
  events(eventId: string): unknown[] {
    return this.sent.filter((e) => e.eventId === eventId).map((e) => e.payload);
  }

  calls(name: string): unknown[] {
    return (this.events("__juce__invoke") as { name: string; params: unknown[] }[]).filter((c) => c.name === name).map((c) => c.params[0]);
  }

  // A frame the page's bridge sent: {message} holds an event as the front-end library posts it.
  private recordSent(frame: string): void {
    try {
      const message = (JSON.parse(frame) as { message?: unknown }).message;
      if (typeof message !== "string") return;
      const { eventId, payload } = JSON.parse(message) as { eventId?: unknown; payload?: unknown };
      if (typeof eventId === "string") this.sent.push({ eventId, payload });
    } catch {
      // not a message of the page's
    }
  }

  /**
   * REAPER's tracks in order, each with its effects and their parameters, as
   * the host program's "tracks" command lists them. (The listing has no end
   * of its own: "help", sent right after it, marks where it ends.)
   */
  async tracks(): Promise<TrackListing[]> {
    const since = this.host.lines.length;
    this.host.send("tracks");
    await this.host.ask("help", (l) => l.startsWith("Commands ("));
    const end = this.host.lines.findIndex((l, i) => i >= since && l.startsWith("Commands ("));
    const listing: TrackListing[] = [];
    for (const line of this.host.lines.slice(since, end)) {
      const track = /^track (\d+) ("(?:[^"\\]|\\.)*")/.exec(line);
      const fx = /^ {2}fx (\d+) ("(?:[^"\\]|\\.)*"): (.*)$/.exec(line);
      if (track) listing.push({ index: Number(track[1]), name: JSON.parse(track[2]) as string, fx: [] });
      else if (fx && listing.length > 0) {
        const params = [...fx[3].matchAll(/\d+ ("(?:[^"\\]|\\.)*")/g)].map((m) => JSON.parse(m[1]) as string);
        listing[listing.length - 1].fx.push({ name: JSON.parse(fx[2]) as string, params });
      }
    }
    return listing;
  }

  // ---- The page ----

  get current(): Page {
    if (!this.page) throw new Error("no page is open");
    return this.page;
  }

  node(id: string) {
    return this.current.locator(`.react-flow__node[data-id="${id}"]`);
  }

  /** Ids of the canvas nodes of a React Flow type ("macro", "knob", "control", "lfoDrawer"), in document order. */
  nodeIds(type: string): Promise<string[]> {
    return this.current
      .locator(`.react-flow__node-${type}`)
      .evaluateAll((nodes) => nodes.map((n) => n.getAttribute("data-id") ?? ""));
  }

  /**
   * Waits until the view and the canvas's nodes' drawn boxes stay the same
   * from one frame to the next: the saved view and the nodes' measured sizes
   * reach the canvas after its first frames, and the view moves to a node
   * just placed, so boxes or points read before then miss the nodes.
   */
  async graphAtRest(): Promise<void> {
    const page = this.current;
    const drawn = () =>
      page.evaluate(() =>
        JSON.stringify([
          (document.querySelector(".react-flow__viewport") as HTMLElement | null)?.style.transform ?? "",
          [...document.querySelectorAll(".react-flow__node")].map((n) => n.getBoundingClientRect()),
        ]),
      );
    await expect
      .poll(async () => {
        const before = await drawn();
        await framesDrawn(page);
        return (await drawn()) === before;
      })
      .toBe(true);
  }

  /** The graph as the page shows it: node ids by type and the edges' ends. */
  async shownGraph(): Promise<{ nodes: string[]; edges: string[] }> {
    return this.current.evaluate(() => ({
      nodes: [...document.querySelectorAll(".react-flow__node")]
        .map((n) => `${[...n.classList].find((c) => c.startsWith("react-flow__node-"))} ${n.getAttribute("data-id")}`)
        .sort(),
      edges: [...document.querySelectorAll(".react-flow__edge")].map((e) => e.getAttribute("data-id") ?? "").sort(),
    }));
  }

  async centre(selector: string): Promise<XY> {
    await this.current.locator(selector).first().waitFor();
    const box = (await this.current.locator(selector).first().boundingBox())!;
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }

  async drag(from: XY, to: XY): Promise<void> {
    const mouse = this.current.mouse;
    await mouse.move(from.x, from.y);
    await mouse.down();
    await mouse.move(from.x + (to.x - from.x) / 3, from.y + (to.y - from.y) / 3, { steps: 4 });
    await mouse.move(to.x, to.y, { steps: 8 });
    await mouse.up();
  }

  /**
   * Ends a connection drag (the button held down) on a handle: moves onto it
   * (or onto the point `at` gives, beside it) and lets go once the canvas
   * takes the handle as the connection's valid end. The canvas finds the end
   * on a pointer move, so a handle drawn or measured after the last move (a
   * placeholder, on a busy machine) is missed until the next one: the move is
   * made again until the end is taken.
   */
  async dropOn(handle: string, point: () => Promise<XY> = () => this.centre(handle)): Promise<void> {
    const page = this.current;
    await expect
      .poll(
        async () => {
          const at = await point();
          await page.mouse.move(at.x + 1, at.y);
          await page.mouse.move(at.x, at.y);
          return page
            .locator(handle)
            .first()
            .evaluate((h) => h.classList.contains("connectingto") && h.classList.contains("valid"));
        },
        { message: `a connection ends on ${handle}` },
      )
      .toBe(true);
    await page.mouse.up();
  }

  /** Right-clicks the canvas at a client point and picks a menu item. */
  async canvasMenu(at: XY, item: string | RegExp): Promise<void> {
    await this.current.mouse.click(at.x, at.y, { button: "right" });
    await this.current.locator(".canvas-menu-item", { hasText: item }).click();
  }

  /** Sends a page event (or, as "__juce__invoke", a native function call) as the open page's bridge does. */
  async emit(name: string, payload: unknown): Promise<void> {
    await this.current.evaluate(
      ([name, payload]) => (window as unknown as { __JUCE__: { backend: { emitEvent(n: string, p: unknown): void } } }).__JUCE__.backend.emitEvent(name, payload),
      [name, payload] as const,
    );
  }

  /**
   * Adds `count` macros and LFOs in turn (or the kinds `kind` names:
   * "macro", "lfo" or "env") through the page's native function, each where
   * `place` puts the i-th; resolves with the ids of every macro, LFO and
   * envelope of the state once there are that many more.
   */
  async addModulators(count: number, place: (i: number) => XY, kind: (i: number) => string = (i) => (i % 2 === 0 ? "macro" : "lfo")): Promise<string[]> {
    const ids = async () => elements(await this.state(), /^(Macro|LFO)\d+$/).map((e) => e.attrs.id);
    const before = (await ids()).length;
    for (let i = 0; i < count; i++)
      await this.emit("__juce__invoke", {
        name: "requestAddComponent",
        params: [{ type: kind(i), ...place(i) }],
        resultId: 1e9 + i,
      });
    const now = await until(ids, (list) => list.length === before + count, 120_000);
    if (now.length !== before + count) throw new Error(`${now.length - before} of ${count} nodes made`);
    return now;
  }

  /** The folder of this name under the host program's home folder (its data folder is "Presets"). */
  async folderNamed(name: string): Promise<string> {
    const entries = await readdir(this.host.home!, { recursive: true, withFileTypes: true });
    const found = entries.find((e) => e.isDirectory() && e.name === name);
    if (!found) throw new Error(`no folder ${name} under ${this.host.home}`);
    return join(found.parentPath, found.name);
  }

  /** Copies the selected nodes and keeps them as a patch named `name` (the patch window opened and closed again). */
  async copyAsPatch(name: string): Promise<void> {
    const page = this.current;
    await page.keyboard.press("Control+c");
    await page.keyboard.press("p");
    await page.getByPlaceholder("My Patch").fill(name);
    await page.locator(".patch-save-box").getByRole("button", { name: "Save", exact: true }).click();
    await page.locator(".patch-save-box").waitFor({ state: "detached" });
    await page.keyboard.press("Escape");
    await page.locator(".patch-window").waitFor({ state: "detached" });
  }
}

/** A node's or a footprint's box, by the node's id. */
export type Rect = { id: string; x: number; y: number; width: number; height: number };

/** The drawn boxes of the canvas nodes the selector picks (every node unless given), in client coordinates. */
export const drawnNodes = (page: Page, selector = ".react-flow__node"): Promise<Rect[]> =>
  page.locator(selector).evaluateAll((nodes) =>
    nodes.map((n) => {
      const r = n.getBoundingClientRect();
      return { id: n.getAttribute("data-id") ?? "", x: r.x, y: r.y, width: r.width, height: r.height };
    }),
  );

/** Whether two boxes share some area (touching edges do not count). */
export const overlap = (a: Rect, b: Rect) =>
  Math.min(a.x + a.width, b.x + b.width) > Math.max(a.x, b.x) && Math.min(a.y + a.height, b.y + b.height) > Math.max(a.y, b.y);

/** The elements of an XML text whose type matches, with their attributes (entities decoded). */
export function elements(xml: string, type: RegExp): Element[] {
  const decode = (text: string) =>
    text.replace(/&(#\d+|#x[0-9a-f]+|lt|gt|amp|quot|apos);/gi, (_, e: string) => {
      const named: Record<string, string> = { lt: "<", gt: ">", amp: "&", quot: '"', apos: "'" };
      if (e[0] !== "#") return named[e.toLowerCase()];
      return String.fromCodePoint(e[1] === "x" || e[1] === "X" ? parseInt(e.slice(2), 16) : Number(e.slice(1)));
    });
  const found: Element[] = [];
  for (const match of xml.matchAll(/<([A-Za-z_][\w.-]*)((?:\s+[\w.:-]+\s*=\s*"[^"]*")*)\s*\/?>/g)) {
    if (!type.test(match[1])) continue;
    const attrs: Record<string, string> = {};
    for (const a of match[2].matchAll(/([\w.:-]+)\s*=\s*"([^"]*)"/g)) attrs[a[1]] = decode(a[2]);
    found.push({ type: match[1], attrs });
  }
  return found;
}

/** The text of the first element of that type, its children included. */
export const section = (xml: string, type: string) => {
  const start = xml.indexOf(`<${type} `);
  if (start < 0) return "";
  const close = xml.indexOf(`</${type}>`, start);
  const selfClosed = xml.indexOf("/>", start);
  const open = xml.indexOf(">", start);
  return xml.slice(start, close >= 0 && open !== selfClosed + 1 ? close : open + 1);
};

/** Polls `read` until `done` holds for its value; the last value otherwise, after `timeoutMs`. */
export async function until<T>(read: () => Promise<T>, done: (value: T) => boolean, timeoutMs = 30_000): Promise<T> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await read();
    if (done(value) || Date.now() > end) return value;
    await new Promise((r) => setTimeout(r, 100));
  }
}
