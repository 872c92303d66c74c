// Timing helpers that run inside the page (installed with `installBenchTools`),
// so that the work and the reference loop are timed on the same clock in the
// same renderer, interleaved.
//
// The reference is the native benchmarks' one (tests/bench/ReferenceLoop.h):
// one pass of a dependent chain of 100,000 multiply-adds over doubles.
import type { BrowserContext, Page } from "playwright-core";

export interface BenchTools {
  /** Milliseconds of one reference pass: the fastest of 5 rounds of 20 passes. */
  referenceMs(): number;
  /**
   * Resolves inside the next animation frame's callback, before that frame
   * renders: what changes in it is rendered in that frame, and the next
   * `frameStart` comes once that frame is done.
   */
  frameStart(): Promise<void>;
  /**
   * Called inside a frame (after `frameStart`): resolves in the first task
   * after that frame's rendering (scripts' frame callbacks, style, layout,
   * paint and the hand-over to the compositor) is done on the main thread.
   * Timing from `frameStart` to this leaves out the wait for the display's
   * next frame, which is not the page's work.
   */
  frameDone(): Promise<void>;
  /**
   * Starts timing the gaps between the runs of a trivial timer: `stop` gives
   * the longest, the longest the main thread was busy at a stretch.
   */
  blockMeter(): { stop(): number };
}

declare global {
  interface Window {
    __benchTools: BenchTools;
  }
}

// Self-contained: its source text is what goes into the page.
function defineBenchTools(win: Window) {
  let sink = 0;
  const referenceWork = () => {
    let x = 1.0000001 + sink * 0;
    for (let i = 0; i < 100000; i++) x = x * 0.9999999 + 1e-7;
    return x;
  };
  win.__benchTools = {
    referenceMs() {
      let best = Infinity;
      for (let round = 0; round < 5; round++) {
        const start = performance.now();
        for (let i = 0; i < 20; i++) sink += referenceWork();
        best = Math.min(best, (performance.now() - start) / 20);
      }
      return best;
    },
    frameStart: () => new Promise((resolve) => requestAnimationFrame(() => resolve())),
    frameDone: () =>
      new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          channel.port1.close();
          resolve();
        };
        channel.port2.postMessage(null);
      }),
    blockMeter() {
      let running = true;
      let longest = 0;
      let last = performance.now();
      const tick = () => {
        if (!running) return;
        const now = performance.now();
        longest = Math.max(longest, now - last);
        last = now;
        setTimeout(tick, 0);
      };
      setTimeout(tick, 0);
      return {
        stop() {
          running = false;
          return longest;
        },
      };
    },
  };
}

/** Puts `window.__benchTools` into the page (again after every navigation). */
export async function installBenchTools(page: Page): Promise<void> {
  const script = `(${defineBenchTools.toString()})(window);`;
  await page.addInitScript(script);
  await page.evaluate(script);
}

/** Ratio of two fastest times, rounded to three significant digits. */
export function ratio(workMs: number, referenceMs: number): string {
  return (workMs / referenceMs).toPrecision(3);
}

/** The page's JS heap in MB after a full garbage collection. */
export async function heapMb(page: Page): Promise<number> {
  const session = await page.context().newCDPSession(page);
  try {
    await session.send("HeapProfiler.collectGarbage");
    const { usedSize } = await session.send("Runtime.getHeapUsage");
    return usedSize / 1e6;
  } finally {
    await session.detach();
  }
}

/** One figure line of the benchmark output. */
export function figure(name: string, value: string, what: string): void {
  console.log(`${name.padEnd(28)} ${value.padStart(10)}  ${what}`);
}

export interface RenderCount {
  /** Components (function, class, memo, forward-ref) that ran in the commits so far. */
  rendered: number;
  /** Components in the page after the last commit. */
  components: number;
  /** While set, commits are not walked (the walk costs about 1 ms a commit in a large page): for timed work. */
  paused: boolean;
}

declare global {
  interface Window {
    __renderCount: RenderCount;
  }
}

// Self-contained: a stand-in for React's developer tools hook, which React
// calls after every commit. A component ran in a commit when it has the
// "performed work" flag and its parent's children were worked on (a subtree
// React skipped keeps the flags of an earlier commit).
function countRenders(win: Window) {
  const performedWork = 1;
  const componentTags = new Set([0, 1, 11, 14, 15]);
  type Fiber = { tag: number; flags: number; child: Fiber | null; sibling: Fiber | null; alternate: Fiber | null };
  const count: RenderCount = { rendered: 0, components: 0, paused: false };
  win.__renderCount = count;
  const onCommit = (root: Fiber) => {
    if (count.paused) return;
    let components = 0;
    const stack: [Fiber, boolean][] = [[root, true]];
    while (stack.length > 0) {
      const [fiber, fresh] = stack.pop()!;
      if (componentTags.has(fiber.tag)) {
        components++;
        if (fresh && (fiber.flags & performedWork) !== 0) count.rendered++;
      }
      const childrenFresh = fresh && !(fiber.alternate !== null && fiber.alternate.child === fiber.child);
      for (let child = fiber.child; child !== null; child = child.sibling) stack.push([child, childrenFresh]);
    }
    count.components = components;
  };
  (win as unknown as Record<string, unknown>).__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    isDisabled: false,
    renderers: new Map(),
    inject: () => 1,
    checkDCE: () => {},
    onScheduleFiberRoot: () => {},
    onCommitFiberRoot: (_id: number, root: { current: Fiber }) => onCommit(root.current),
    onPostCommitFiberRoot: () => {},
    onCommitFiberUnmount: () => {},
  };
}

/** Counts the components React renders in every page this context opens (`window.__renderCount`). */
export async function countRendersIn(context: BrowserContext): Promise<void> {
  await context.addInitScript(`(${countRenders.toString()})(window);`);
}
