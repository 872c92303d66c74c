// The browser bridge between the editor page in headless Chromium and the
// native side: the harness program (tests/browser/BrowserHarness.cpp) serves
// the built page through the loopback bridge, as the plug-in does, and
// answers the page from its listeners. Everything is timed in the page.
// Figures only: nothing here is asserted on time.
//
// round_trip_per_reference  an event from the page to a native listener and
//                           the script that listener sends back, over one
//                           pass of the reference loop (inPage.ts)
// script_second_per_second  one second's worth of scripts (30 of 20 KB and
//                           a 1.5 MB document among them, as a busy page
//                           gets them), asked for by one page event and sent
//                           at once, until the last has run, over one second;
//                           and whether every round ran them in order
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, it } from "vitest";
import { Harness, launchChromium } from "../browser/harness";
import { figure, installBenchTools, ratio } from "./inPage";

const ROUNDS = 5;
const SCRIPT_COUNT = 31;
const SCRIPT_BYTES = 20_000;
const DOCUMENT_BYTES = 1_500_000;

type Bridge = { backend: { emitEvent: (id: string, payload: unknown) => void } };
type BenchWindow = Omit<Window, "__JUCE__" | "__order"> & {
  __JUCE__: Bridge;
  __echoed?: (text: string) => void;
  /** What the harness's scripts push their numbers onto. */
  __order?: { push: (index: number) => void };
};

let harness: Harness;
let context: BrowserContext;
let page: Page;

beforeAll(async () => {
  harness = await Harness.start();
  context = await launchChromium();
  page = await context.newPage();
  await page.goto(harness.address);
  // The page's socket is open once a script from the native side has run.
  const marker = `connected${Math.random()}`;
  harness.send(`eval "${marker}"`);
  await harness.waitForLine((l) => l === `result "${marker}"`);
  await installBenchTools(page);
});

afterAll(async () => {
  await context?.close();
  await harness?.stop();
});

describe("the browser bridge", () => {
  it("round trip of an event", async () => {
    const timed = await page.evaluate(async (rounds) => {
      const win = window as unknown as BenchWindow;
      const roundTrip = (n: number) =>
        new Promise<void>((resolve, reject) => {
          win.__echoed = (text) => (JSON.parse(text).n === n ? resolve() : reject(new Error(`echo ${text} for ${n}`)));
          win.__JUCE__.backend.emitEvent("ECHO_EVENT", { n });
        });
      for (let n = 0; n < 20; n++) await roundTrip(n);
      let workMs = Infinity;
      let referenceMs = Infinity;
      for (let round = 0; round < rounds; round++) {
        const start = performance.now();
        for (let n = 0; n < 50; n++) await roundTrip(n);
        workMs = Math.min(workMs, (performance.now() - start) / 50);
        referenceMs = Math.min(referenceMs, window.__benchTools.referenceMs());
      }
      return { workMs, referenceMs };
    }, ROUNDS);
    figure("round_trip_per_reference", ratio(timed.workMs, timed.referenceMs), `about ${timed.workMs.toFixed(3)} ms`);
  });

  it("throughput of scripts", async () => {
    let fastest = Infinity;
    let slowest = 0;
    let ordered = true;
    for (let round = 0; round < ROUNDS; round++) {
      const timed = await page.evaluate(
        async (request) => {
          const win = window as unknown as BenchWindow;
          const arrived: number[] = [];
          const all = new Promise<void>((resolve) => {
            win.__order = {
              push(index) {
                arrived.push(index);
                if (arrived.length === request.count) resolve();
              },
            };
          });
          const start = performance.now();
          win.__JUCE__.backend.emitEvent("SEND_SCRIPTS", request);
          await all;
          const ms = performance.now() - start;
          return { ms, ordered: arrived.every((index, i) => index === i) };
        },
        { count: SCRIPT_COUNT, padding: DOCUMENT_BYTES, each: SCRIPT_BYTES },
      );
      fastest = Math.min(fastest, timed.ms);
      slowest = Math.max(slowest, timed.ms);
      ordered &&= timed.ordered;
    }
    figure(
      "script_second_per_second",
      (fastest / 1000).toPrecision(3),
      `${SCRIPT_COUNT - 1} scripts of ${SCRIPT_BYTES / 1000} KB and one of ${DOCUMENT_BYTES / 1e6} MB; slowest of ${ROUNDS} rounds ${(slowest / 1000).toPrecision(3)}; order ${ordered ? "kept" : "NOT kept"}`,
    );
  });
});
