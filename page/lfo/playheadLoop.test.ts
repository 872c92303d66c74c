import { describe, expect, it } from "vitest";
import { createPlayheadLoop } from "./playheadLoop";

// A frame scheduler whose frames run when the test says.
function manualFrames() {
  const pending = new Map<number, () => void>();
  let next = 1;
  return {
    request(callback: () => void) {
      pending.set(next, callback);
      return next++;
    },
    cancel(handle: number) {
      pending.delete(handle);
    },
    get pending() {
      return pending.size;
    },
    run() {
      const due = [...pending.values()];
      pending.clear();
      for (const callback of due) callback();
    },
  };
}

function setup() {
  const frames = manualFrames();
  let positions: Record<string, number> | undefined = {};
  const loop = createPlayheadLoop(frames, () => positions);
  const drawn: [string, number][] = [];
  const add = (id: string) => loop.register(id, (p) => drawn.push([id, p]));
  return {
    frames,
    loop,
    add,
    // What the native side's write does: the page's accessor wakes the loop.
    setPositions: (next: Record<string, number> | undefined) => {
      positions = next;
      loop.wake();
    },
    // What the next frame draws.
    frame() {
      drawn.length = 0;
      frames.run();
      return [...drawn];
    },
  };
}

describe("the shared playhead loop", () => {
  it("asks for one frame at a time for all playheads, only while something may have to be drawn", () => {
    const t = setup();
    t.setPositions({});
    expect(t.frames.pending).toBe(0);
    const a = t.add("lfo-1");
    const b = t.add("lfo-2");
    const c = t.add("lfo-3");
    expect(t.frames.pending).toBe(1);
    t.frame();
    // Drawn, and nothing new: an idle page runs no frame for the playheads.
    expect(t.frames.pending).toBe(0);
    // Each of these makes a drawing due, in one frame.
    const wakes: [string, () => void][] = [
      ["new positions", () => t.setPositions({ "lfo-1": 0.5 })],
      ["a redraw asked for", () => b.invalidate()],
      ["back on screen", () => (c.setVisible(false), c.setVisible(true))],
      ["a playhead added", () => t.add("lfo-5").dispose()],
    ];
    for (const [what, wake] of wakes) {
      wake();
      wake();
      expect(t.frames.pending, what).toBe(1);
      t.frame();
      expect(t.frames.pending, what).toBe(0);
    }
    // Off screen, a redraw waits until it is back.
    c.setVisible(false);
    c.invalidate();
    expect(t.frames.pending).toBe(0);
    t.setPositions({});
    a.dispose();
    b.dispose();
    expect(t.frames.pending).toBe(1);
    c.dispose();
    c.dispose();
    expect(t.frames.pending).toBe(0);
    expect(t.loop.size).toBe(0);
    t.setPositions({ "lfo-1": 0.25 });
    expect(t.frames.pending).toBe(0);
    t.add("lfo-4");
    expect(t.frames.pending).toBe(1);
  });

  it("draws a playhead when it starts and then only when its position moved", () => {
    const t = setup();
    t.setPositions({ "lfo-1": 0.25 });
    t.add("lfo-1");
    t.add("lfo-2");
    // A node the positions do not name sits at 0.
    expect(t.frame()).toEqual([
      ["lfo-1", 0.25],
      ["lfo-2", 0],
    ]);
    expect(t.frame()).toEqual([]);
    // The native side writes a new object every tick; only changed positions are drawn.
    t.setPositions({ "lfo-1": 0.25, "lfo-2": 0.5 });
    expect(t.frame()).toEqual([["lfo-2", 0.5]]);
    t.setPositions(undefined);
    expect(t.frame()).toEqual([
      ["lfo-1", 0],
      ["lfo-2", 0],
    ]);
  });

  it("draws again on request at the same position", () => {
    const t = setup();
    t.setPositions({ "lfo-1": 0.5 });
    const a = t.add("lfo-1");
    t.frame();
    a.invalidate();
    expect(t.frame()).toEqual([["lfo-1", 0.5]]);
    expect(t.frame()).toEqual([]);
  });

  it("leaves playheads off screen alone and draws them once back on screen", () => {
    const t = setup();
    t.setPositions({ "lfo-1": 0.1, "lfo-2": 0.1 });
    const a = t.add("lfo-1");
    t.add("lfo-2");
    t.frame();
    a.setVisible(false);
    t.setPositions({ "lfo-1": 0.2, "lfo-2": 0.2 });
    expect(t.frame()).toEqual([["lfo-2", 0.2]]);
    a.invalidate();
    expect(t.frame()).toEqual([]);
    // Back on screen at a position it was drawn at before it left: drawn all the same.
    t.setPositions({ "lfo-1": 0.1, "lfo-2": 0.2 });
    a.setVisible(true);
    a.setVisible(true);
    expect(t.frame()).toEqual([["lfo-1", 0.1]]);
    expect(t.frame()).toEqual([]);
  });

  it("stops drawing a playhead that left, even within the frame that runs next", () => {
    const t = setup();
    const a = t.add("lfo-1");
    t.add("lfo-2");
    a.dispose();
    expect(t.frame()).toEqual([["lfo-2", 0]]);
  });
});
