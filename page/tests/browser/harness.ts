// The native side of the browser tests: the harness program from the native
// build (tests/browser/BrowserHarness.cpp), which serves the built page
// through the browser bridge, and headless Chromium from the system.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { existsSync } from "node:fs";
import { copyFile, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { chromium, type BrowserContext } from "playwright-core";

const pageDir = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

export function harnessProgram(): string {
  const buildDir = resolve(pageDir, process.env.FERRULO_BUILD_DIR ?? "../build");
  const program = join(buildDir, "tests/browser/ferrulo_browser_harness");
  if (!existsSync(program))
    throw new Error(`no browser harness at ${program}: build first (FERRULO_BUILD_DIR names the build folder)`);
  return program;
}

type Waiter = { test: (line: string) => boolean; resolve: (line: string) => void };

export class Harness {
  readonly lines: string[] = [];
  address = "";
  private waiters: Waiter[] = [];

  private constructor(private readonly process: ChildProcessWithoutNullStreams) {
    createInterface({ input: process.stdout }).on("line", (line) => this.receive(line));
    process.stderr.resume();
  }

  static async start(fixturesDir?: string): Promise<Harness> {
    const args = fixturesDir ? ["--fixtures", fixturesDir] : [];
    const harness = new Harness(spawn(harnessProgram(), args, { stdio: "pipe" }));
    const line = await harness.waitForLine((l) => l.startsWith("Editor page: "));
    harness.address = line.slice("Editor page: ".length);
    return harness;
  }

  get port(): number {
    return Number(new URL(this.address).port);
  }

  send(command: string): void {
    this.process.stdin.write(command + "\n");
  }

  // The first line, already seen or still to come, that passes the test.
  waitForLine(test: (line: string) => boolean, timeoutMs = 15_000): Promise<string> {
    const seen = this.lines.find(test);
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

  async stop(): Promise<void> {
    if (this.process.exitCode !== null) return;
    const exited = new Promise((r) => this.process.once("exit", r));
    this.send("quit");
    this.process.stdin.end();
    await exited;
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
