// One animation loop for the playheads of every LFO and envelope editor on
// the page. In a frame it reads the positions the native side last wrote
// (window.__LFO_POSITIONS__, node id to position) and redraws a playhead only
// when it is on screen and its position changed since it was last drawn, or
// its editor asked for a redraw (a new curve, new elements). A playhead that
// comes into view is drawn in the next frame. The loop asks for a frame only
// when something may have to be drawn: new positions written (`wake`), a
// playhead added, shown or invalidated; an idle page runs no frame for it.

export interface FrameScheduler {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

export interface Playhead {
  /** Draws it again in the next frame even when its position is the same. */
  invalidate(): void;
  /** Whether it is on screen; hidden playheads are not drawn. */
  setVisible(visible: boolean): void;
  /** Leaves the loop; the loop stops with the last playhead. */
  dispose(): void;
}

export interface PlayheadLoop {
  /** Adds a playhead, visible and due to be drawn; `draw` gets the node's position (0 when it has none). */
  register(nodeId: string, draw: (position: number) => void): Playhead;
  /** The native side wrote new positions: draws what moved in the next frame. */
  wake(): void;
  /** The number of registered playheads. */
  readonly size: number;
}

type Entry = { nodeId: string; draw: (position: number) => void; visible: boolean; drawn: number | null };

export function createPlayheadLoop(
  frames: FrameScheduler,
  positions: () => Record<string, number> | undefined,
): PlayheadLoop {
  const entries = new Set<Entry>();
  let frame: number | null = null;

  const tick = () => {
    frame = null;
    const current = positions();
    for (const entry of entries) {
      if (!entry.visible) continue;
      const position = current?.[entry.nodeId] ?? 0;
      if (position === entry.drawn) continue;
      entry.drawn = position;
      entry.draw(position);
    }
  };

  const schedule = () => {
    if (frame === null && entries.size > 0) frame = frames.request(tick);
  };

  return {
    register(nodeId, draw) {
      const entry: Entry = { nodeId, draw, visible: true, drawn: null };
      entries.add(entry);
      schedule();
      return {
        invalidate() {
          entry.drawn = null;
          if (entry.visible) schedule();
        },
        setVisible(visible) {
          const shown = visible && !entry.visible;
          entry.visible = visible;
          if (shown) {
            entry.drawn = null;
            schedule();
          }
        },
        dispose() {
          if (!entries.delete(entry)) return;
          if (entries.size === 0 && frame !== null) {
            frames.cancel(frame);
            frame = null;
          }
        },
      };
    },
    wake: schedule,
    get size() {
      return entries.size;
    },
  };
}

const windowFrames: FrameScheduler = {
  request: (callback) => requestAnimationFrame(() => callback()),
  cancel: (handle) => cancelAnimationFrame(handle),
};

/** The page's loop. */
export const playheadLoop = createPlayheadLoop(windowFrames, () => window.__LFO_POSITIONS__);

// The native side writes the positions with a plain assignment to
// window.__LFO_POSITIONS__ at each tick that has any; an accessor in its
// place keeps the value and wakes the loop.
{
  let positions = window.__LFO_POSITIONS__;
  Object.defineProperty(window, "__LFO_POSITIONS__", {
    configurable: true,
    enumerable: true,
    get: () => positions,
    set: (next: Record<string, number> | undefined) => {
      positions = next;
      playheadLoop.wake();
    },
  });
}

// One observer for every watched element; without one (no layout engine)
// elements count as on screen.
let observer: IntersectionObserver | null = null;
const watchers = new Map<Element, (onScreen: boolean) => void>();

/** Calls `onChange` whenever the element comes on screen or leaves it (and once when known); returns the stop. */
export function watchOnScreen(element: Element, onChange: (onScreen: boolean) => void): () => void {
  if (typeof IntersectionObserver === "undefined") return () => {};
  observer ??= new IntersectionObserver(
    (changes) => {
      for (const change of changes) watchers.get(change.target)?.(change.isIntersecting);
    },
    { rootMargin: "64px" },
  );
  watchers.set(element, onChange);
  observer.observe(element);
  return () => {
    if (watchers.get(element) !== onChange) return;
    watchers.delete(element);
    observer?.unobserve(element);
  };
}
