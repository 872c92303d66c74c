// The native side of the browser tests: the harness program from the native
// build (tests/browser/BrowserHarness.cpp), which serves the built page
// through the browser bridge, or the host program running the real plug-in
// in the simulated REAPER (platform/host); and headless Chromium from the
// system.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { existsSync } from "node:fs";
import { copyFile, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { chromium, type BrowserContext, type Page } from "playwright-core";

const pageDir = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

/** A file of the native build (FERRULO_BUILD_DIR names the build folder, `../build` by default). */
function built(relative: string, what: string): string {
  const buildDir = resolve(pageDir, process.env.FERRULO_BUILD_DIR ?? "../build");
  const path = join(buildDir, relative);
  if (!existsSync(path)) throw new Error(`no ${what} at ${path}: build first (FERRULO_BUILD_DIR names the build folder)`);
  return path;
}

export function harnessProgram(): string {
  return built("tests/browser/ferrulo_browser_harness", "browser harness");
}

export function hostProgram(): { program: string; plugin: string } {
  return {
    program: built("platform/host/ferrulo_host", "host program"),
    plugin: built("Ferrulo_artefacts/Release/VST3/Ferrulo.vst3", "plug-in bundle"),
  };
}

type Waiter = { test: (line: string) => boolean; resolve: (line: string) => void };

export class Harness {
  readonly lines: string[] = [];
  /** The page's address the program printed last. */
  address = "";
  private waiters: Waiter[] = [];

  private constructor(
    private readonly process: ChildProcessWithoutNullStreams,
    /** The host program's home folder (its settings and data folder are under it). */
    readonly home?: string,
  ) {
    createInterface({ input: process.stdout }).on("line", (line) => this.receive(line));
    process.stderr.resume();
  }

  // Each program runs in a session of its own, as Playwright starts the
  // browser. Under Linux's automatic scheduling groups (one per session) a
  // program left in the test run's session shares one group with whatever
  // else that session runs, busy loops included, and the browser in its own
  // group was seen to get almost no CPU beside them: a launch took over three
  // minutes. The program still ends when the test run does: it quits at the
  // end of its input, which closes with the run.
  private static spawnProgram(program: string, args: string[], env?: NodeJS.ProcessEnv): ChildProcessWithoutNullStreams {
    return spawn(program, args, { stdio: "pipe", env, detached: true });
  }

  static async start(fixturesDir?: string): Promise<Harness> {
    const args = fixturesDir ? ["--fixtures", fixturesDir] : [];
    const harness = new Harness(Harness.spawnProgram(harnessProgram(), args));
    return harness.whenStarted(() => harness.nextAddress(0));
  }

  /**
   * The host program with the real plug-in in the simulated REAPER (arguments
   * such as "--no-demo-graph" go to it), with a home folder of its own for
   * the plug-in's settings and files, and no outside service.
   */
  static async startHost(args: string[] = []): Promise<Harness> {
    const { program, plugin } = hostProgram();
    const home = await mkdtemp(join(tmpdir(), "ferrulo-host-home-"));
    const env: NodeJS.ProcessEnv = { ...process.env, HOME: home };
    delete env.FERRULO_PROXY_URL;
    const harness = new Harness(Harness.spawnProgram(program, ["--plugin", plugin, ...args], env), home);
    return harness.whenStarted(() => harness.nextAddress(0));
  }

  // The program once `ready` resolves; one that never gets there is ended
  // here, since no test holds it to end it.
  private async whenStarted(ready: () => Promise<unknown>): Promise<Harness> {
    try {
      await ready();
      return this;
    } catch (error) {
      await this.stop();
      throw error;
    }
  }

  /** Waits for the page's address printed at or after line `since`, and takes it. */
  async nextAddress(since: number, timeoutMs = 30_000): Promise<string> {
    const line = await this.waitForLine((l) => l.startsWith("Editor page: http"), timeoutMs, since);
    this.address = line.slice("Editor page: ".length);
    return this.address;
  }

  /** Sends a command and waits for the first line after it that passes the test. */
  ask(command: string, test: (line: string) => boolean, timeoutMs = 15_000): Promise<string> {
    const since = this.lines.length;
    this.send(command);
    return this.waitForLine(test, timeoutMs, since);
  }

  /** The program's process id (its resident memory is read from /proc). */
  get pid(): number {
    return this.process.pid ?? -1;
  }

  get port(): number {
    return Number(new URL(this.address).port);
  }

  send(command: string): void {
    this.process.stdin.write(command + "\n");
  }

  // The first line from line `since` on, already seen or still to come, that passes the test.
  waitForLine(test: (line: string) => boolean, timeoutMs = 15_000, since = 0): Promise<string> {
    const seen = this.lines.slice(since).find(test);
    if (seen !== undefined) return Promise.resolve(seen);
    return new Promise((resolvePromise, reject) => {
      const timer = setTimeout(() => reject(new Error("harness said nothing matching in time")), timeoutMs);
      this.waiters.push({ test, resolve: (line) => (clearTimeout(timer), resolvePromise(line)) });
    });
  }

  // Payloads of the page events that reached the listener of eventId.
  events(eventId: string): unknown[] {
    const prefix = `event ${eventId} `;
    return this.lines.filter((l) => l.startsWith(prefix)).map((l) => JSON.parse(l.slice(prefix.length)));
  }

  /** Ends the program with its "quit" command; one that has not ended 30 s later is killed. */
  async stop(): Promise<void> {
    if (this.process.exitCode === null && this.process.signalCode === null) {
      const exited = new Promise((r) => this.process.once("exit", r));
      this.send("quit");
      this.process.stdin.end();
      const killer = setTimeout(() => this.process.kill("SIGKILL"), 30_000);
      await exited;
      clearTimeout(killer);
    }
    if (this.home) await rm(this.home, { recursive: true, force: true });
  }

  private receive(line: string): void {
    this.lines.push(line);
    this.waiters = this.waiters.filter((w) => !(w.test(line) && (w.resolve(line), true)));
  }
}

export const chromiumFlags = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

// Debian's Chromium with a fresh profile that is removed again on close.
export async function launchChromium(): Promise<BrowserContext> {
  const profile = await mkdtemp(join(tmpdir(), "ferrulo-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: chromiumFlags,
  });
  context.on("close", () => void rm(profile, { recursive: true, force: true, maxRetries: 5 }).catch(() => {}));
  // A page's waits (a locator's waitFor, a click's wait for its element) get
  // room for a machine whose cores other work shares.
  context.setDefaultTimeout(90_000);
  return context;
}

// Test pages served by the harness under "fixtures/", with the front-end
// library beside them so they can import it as the page does.
export async function writeFixtures(pages: Record<string, string>): Promise<string> {
  const dir = await mkdtemp(join(tmpdir(), "ferrulo-fixtures-"));
  const library = join(pageDir, "node_modules/juce-framework-frontend-mirror");
  for (const file of ["index.js", "check_native_interop.js"]) await copyFile(join(library, file), join(dir, file));
  for (const [name, html] of Object.entries(pages)) await writeFile(join(dir, name), html);
  return dir;
}

/** Waits until the element `selector` names runs no animation or transition (a panel sliding, say). */
export async function settled(page: Page, selector: string): Promise<void> {
  await page.waitForFunction((sel) => {
    const element = document.querySelector(sel);
    return element !== null && element.getAnimations().every((a) => a.playState !== "running" && !a.pending);
  }, selector);
}

/**
 * Waits until the page has drawn `count` more frames: what an update sends on
 * its way to the screen has gone out. On 2 cores beside busy loops a page
 * that still answers scripts has been seen to draw no frame for about a
 * minute after a zoom; one that draws none for `timeoutMs` (its script
 * stuck, or its frames stopped) fails the wait rather than holding the test
 * until its time runs out.
 */
export async function framesDrawn(page: Page, count = 2, timeoutMs = 120_000): Promise<void> {
  const drawn = page.evaluate(
    (n) => new Promise<void>((resolve) => {
      const next = (left: number) => (left === 0 ? resolve() : requestAnimationFrame(() => next(left - 1)));
      next(n);
    }),
    count,
  );
  // Settled later (the page closed) after the wait gave up: nothing to report then.
  drawn.catch(() => undefined);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`the page drew no ${count} frames in ${timeoutMs / 1000} s`)), timeoutMs);
  });
  try {
    await Promise.race([drawn, late]);
  } finally {
    clearTimeout(timer);
  }
}

/** Waits until a press at `point` (client coordinates) would land on, or inside, what `selector` names. */
export async function topmostAt(page: Page, point: { x: number; y: number }, selector: string): Promise<void> {
  await page.waitForFunction(
    ([x, y, sel]) => document.elementFromPoint(x, y)?.closest(sel) != null,
    [point.x, point.y, selector] as const,
  );
}
