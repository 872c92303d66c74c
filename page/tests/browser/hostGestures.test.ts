import type { Page } from "playwright-core";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { eventually } from "./eventually";
import { framesDrawn } from "./harness";
import { drawnNodes, elements, HostSession, overlap, type Rect, section, until, type XY } from "./hostSession";
import { DESIGNED_LOGOS, logoPlacement, topBarLayout } from "./topBar";

// The page's gestures against the real plug-in in the host program, each on
// a fresh demo project (a macro on the pad's cutoff, an LFO on the drums' pan
// and the bass tremolo's depth): what the user sees, what the page sends and
// what the plug-in keeps.

let session: HostSession;

beforeEach(async () => {
  session = await HostSession.start();
});

afterEach(async () => {
  await session?.close();
});

const LARGE = { width: 1400, height: 900 };

/** Pairs of the rectangles that overlap, as "a / b". */
const overlapping = (rects: Rect[]) =>
  rects.flatMap((a, i) => rects.slice(i + 1).flatMap((b) => (overlap(a, b) ? [`${a.id} / ${b.id}`] : [])));

/** The footprints the plug-in keeps for its nodes outside comment boxes: 200 square, 600 wide for an LFO. */
async function storedFootprints(): Promise<Rect[]> {
  return elements(await session.state(), /^(Macro|LFO|Param|UnAssigned)\d*$/)
    .filter((e) => e.attrs.X !== undefined && !e.attrs.ParentComment)
    .map((e) => ({
      id: e.attrs.id,
      x: Number(e.attrs.X),
      y: Number(e.attrs.Y),
      width: e.attrs.id.startsWith("lfo") ? 600 : 200,
      height: 200,
    }));
}

describe("bending an LFO segment", () => {
  it("moves the handle with the pointer the way the segment bends, and straightens it the other way", async () => {
    const page = await session.open(".react-flow__node-lfoDrawer .segment-handle", LARGE);
    const lfo = page.locator(".react-flow__node-lfoDrawer").first();
    await lfo.getByTitle("Triangle", { exact: true }).click();
    const handles = lfo.locator(".segment-handle");
    await expect.poll(() => handles.count()).toBe(2);
    const handleY = async (i: number) => {
      const b = (await handles.nth(i).boundingBox())!;
      return b.y + b.height / 2;
    };
    const drag = async (i: number, dy: number) => {
      const b = (await handles.nth(i).boundingBox())!;
      const at = { x: b.x + b.width / 2, y: b.y + b.height / 2 };
      await page.mouse.move(at.x, at.y);
      await page.mouse.down();
      await page.mouse.move(at.x, at.y + dy / 2, { steps: 4 });
      await page.mouse.move(at.x, at.y + dy, { steps: 4 });
      await page.mouse.up();
    };
    const lastTensions = () =>
      (session.events("LFO_SHAPE_UPDATE") as { anchors: { tension: number }[] }[]).at(-1)!.anchors.map((a) => a.tension);
    const storedTensions = async () => elements(await session.state(), /^Anchor\d+$/).slice(0, 3).map((a) => Number(a.attrs.tension));

    // The rising segment: up straightens it (it is straight already), down bends it with the pointer.
    const rising = await handleY(0);
    await drag(0, -80);
    // A bend would have been drawn by now.
    await framesDrawn(page);
    expect(await handleY(0)).toBeCloseTo(rising, 0);
    expect(lastTensions()[0]).toBe(0.5);
    await drag(0, 30);
    await eventually(async () => {
      expect(Math.abs((await handleY(0)) - (rising + 30))).toBeLessThan(1.5);
      expect(lastTensions()[0]).toBeLessThan(0.5);
    });
    await drag(0, -200);
    await eventually(async () => {
      expect(await handleY(0)).toBeCloseTo(rising, 0);
      expect(lastTensions()[0]).toBe(0.5);
    });

    // The falling segment: down leaves it straight, up bends it with the pointer.
    const falling = await handleY(1);
    await drag(1, 50);
    await framesDrawn(page);
    expect(await handleY(1)).toBeCloseTo(falling, 0);
    await drag(1, -25);
    await eventually(async () => {
      expect(Math.abs((await handleY(1)) - (falling - 25))).toBeLessThan(1.5);
      expect(lastTensions()[1]).toBeLessThan(0.5);
    });
    // Stored as the plug-in's single-precision number, once the drag's last update has arrived.
    const stored = await until(storedTensions, (t) => Math.abs(t[1] - lastTensions()[1]) < 1e-6);
    expect(stored).toEqual([0.5, expect.closeTo(lastTensions()[1], 6), 0.5]);
    expect(session.pageErrors).toEqual([]);
  });
});

describe("comments and the keyboard", () => {
  const comments = async () => elements(await session.state(), /^Comment\d*$/);
  // Whether the keyboard is in a comment's title, two frames on (a box takes the focus once it is shown).
  const titleFocused = (page: Page) =>
    page.evaluate(
      () =>
        new Promise<boolean>((resolve) =>
          requestAnimationFrame(() => requestAnimationFrame(() => resolve(document.activeElement?.classList.contains("comment-title") === true))),
        ),
    );
  const emptyCanvas: XY = { x: 700, y: 820 };

  async function commentAroundMacro(page: Page) {
    const macro = (await session.nodeIds("macro"))[0];
    await session.node(macro).click({ position: { x: 20, y: 30 } });
    await page.keyboard.press("c");
    const title = page.locator(".react-flow__node-comment .comment-title");
    await title.waitFor();
    return title;
  }

  it("keeps undo and redo on the keys after a new comment is undone and redone, and after a reload", async () => {
    const page = await session.open(".react-flow__node-macro", LARGE);
    await commentAroundMacro(page);
    await expect.poll(() => titleFocused(page)).toBe(true);
    await page.keyboard.press("Escape");
    await page.mouse.click(emptyCanvas.x, emptyCanvas.y);
    await expect.poll(() => comments()).toHaveLength(1);

    await page.keyboard.press("Control+z");
    expect(await until(comments, (c) => c.length === 0)).toHaveLength(0);
    await page.keyboard.press("Control+y");
    expect(await until(comments, (c) => c.length === 1)).toHaveLength(1);
    await page.locator(".react-flow__node-comment").waitFor();
    expect(await titleFocused(page)).toBe(false);
    await page.keyboard.press("Control+z");
    expect(await until(comments, (c) => c.length === 0)).toHaveLength(0);
    await expect.poll(() => session.events("REQUEST_UNDO")).toHaveLength(2);
    expect(session.events("REQUEST_REDO")).toHaveLength(1);

    // A comment still titled "Comment" when the page opens leaves the keys with the canvas.
    await page.keyboard.press("Control+y");
    await until(comments, (c) => c.length === 1);
    await page.reload();
    await page.locator(".react-flow__node-comment").waitFor();
    expect(await titleFocused(page)).toBe(false);
    await page.keyboard.press("Control+z");
    expect(await until(comments, (c) => c.length === 0)).toHaveLength(0);
    await expect.poll(() => session.events("REQUEST_UNDO")).toHaveLength(3);
  });

  it("takes a macro added inside a comment away with one undo and brings it back inside with one redo", async () => {
    const page = await session.open(".react-flow__node-macro", LARGE);
    await commentAroundMacro(page);
    await page.keyboard.press("Escape");
    await page.mouse.click(emptyCanvas.x, emptyCanvas.y);
    const [comment] = await until(comments, (c) => c.length === 1);
    const macros = async () => elements(await session.state(), /^Macro\d*$/);
    const before = (await macros()).map((m) => m.attrs.id);
    const drawnMacros = () => page.locator(".react-flow__node-macro").count();
    const box = (await page.locator(".react-flow__node-comment").boundingBox())!;

    await session.canvasMenu({ x: box.x + box.width - 30, y: box.y + box.height - 30 }, "Add Macro");
    // The demo's macro is in the comment already: wait for the new one to be placed in it.
    const isFresh = (m: { attrs: Record<string, string> }) => !before.includes(m.attrs.id);
    const added = await until(macros, (m) => m.length === before.length + 1 && m.some((e) => isFresh(e) && e.attrs.ParentComment));
    const fresh = added.find(isFresh)!;
    expect(fresh.attrs.ParentComment).toBe(comment.attrs.id);
    await expect.poll(drawnMacros).toBe(before.length + 1);

    await page.keyboard.press("Control+z");
    const undone = await until(macros, (m) => m.length === before.length);
    expect(undone.map((m) => m.attrs.id)).toEqual(before);
    await expect.poll(drawnMacros).toBe(before.length);
    expect(await comments()).toHaveLength(1);

    await page.keyboard.press("Control+y");
    const redone = (await until(macros, (m) => m.length === before.length + 1)).find((m) => m.attrs.id === fresh.attrs.id);
    expect(redone?.attrs).toMatchObject({ ParentComment: comment.attrs.id, X: fresh.attrs.X, Y: fresh.attrs.Y });
    // Drawn inside its comment again.
    const node = session.node(fresh.attrs.id);
    await node.waitFor();
    await eventually(async () => {
      const [inner, outer] = [(await node.boundingBox())!, (await page.locator(".react-flow__node-comment").boundingBox())!];
      expect(inner.x).toBeGreaterThanOrEqual(outer.x);
      expect(inner.y).toBeGreaterThanOrEqual(outer.y);
      expect(inner.x + inner.width).toBeLessThanOrEqual(outer.x + outer.width);
      expect(inner.y + inner.height).toBeLessThanOrEqual(outer.y + outer.height);
    });
    expect(session.events("REQUEST_UNDO")).toHaveLength(1);
    expect(session.events("NODE_PARENT_CHANGED_BATCH")).toEqual([]);
  });

  it("shows the title an undo of a rename brings back", async () => {
    const page = await session.open(".react-flow__node-macro", LARGE);
    const title = await commentAroundMacro(page);
    await expect.poll(() => titleFocused(page)).toBe(true);
    await page.keyboard.type("Wobble");
    await page.keyboard.press("Enter");
    const commentId = (await comments())[0].attrs.id;
    await expect.poll(() => session.events("COMMENT_LABEL_CHANGE")).toEqual([{ id: commentId, label: "Wobble" }]);
    expect((await until(comments, (c) => c[0]?.attrs.Label === "Wobble"))[0].attrs.Label).toBe("Wobble");
    await page.mouse.click(emptyCanvas.x, emptyCanvas.y);

    await page.keyboard.press("Control+z");
    expect((await until(comments, (c) => c[0]?.attrs.Label === "Comment"))[0].attrs.Label).toBe("Comment");
    await expect.poll(() => title.inputValue()).toBe("Comment");
  });
});

describe("morphing an LFO", () => {
  it("keeps the stored curve and what plays across a reload after a capture and a morph move", async () => {
    const page = await session.open(".react-flow__node-lfoDrawer", LARGE);
    const lfo = page.locator(".react-flow__node-lfoDrawer").first();
    const tab = (name: string) => lfo.locator(".lfo-tab", { hasText: name }).click();
    const capture = async (shape: string) => {
      await tab("Basics");
      await lfo.getByTitle(shape, { exact: true }).click();
      await tab("Morph");
      await lfo.locator(".lfo-morph-btn", { hasText: "CAP" }).click();
    };
    const snapshots = async () => elements(await session.state(), /^Snapshot\d+$/);
    await capture("Saw Up");
    await capture("Square");
    expect(await until(snapshots, (list) => list.length === 2)).toHaveLength(2);

    // The morph moved to near the first snapshot: the curve stored is the
    // morph there, not the selected snapshot.
    const slider = (await lfo.locator(".lfo-morph-slider").boundingBox())!;
    await page.mouse.click(slider.x + slider.width / 2, slider.y + slider.height * 0.05);
    const morphValue = async () => Number(elements(await session.state(), /^Props$/).find((p) => p.attrs.morphValue)?.attrs.morphValue);
    await until(morphValue, (v) => v < 0.1);
    const points = (xml: string) => elements(xml, /^Anchor\d+$/).map((a) => `${a.attrs.x} ${a.attrs.y} ${a.attrs.tension}`);
    const curves = async () => {
      const xml = section(await session.state(), "LFO1");
      return { stored: points(xml.slice(0, xml.indexOf("<MorphSnapshots"))), square: points(/<Snapshot1>[\s\S]*?<\/Snapshot1>/.exec(xml)?.[0] ?? "") };
    };
    const morphed = await until(curves, (c) => c.stored.join() !== c.square.join());
    expect(morphed.stored).not.toEqual(morphed.square);
    // A curve put in place after the morph moved is the one stored and played
    // until the morph moves again.
    await tab("Basics");
    await lfo.getByTitle("Triangle", { exact: true }).click();
    await until(curves, (c) => c.stored.join() !== morphed.stored.join());

    // What plays, with the transport standing partway into the cycle.
    await session.command("play", "playing");
    await session.command("wait 10 30", "waited");
    await session.command("stop", "stopped");
    await session.command("wait 3 9", "waited");
    const stored = section(await session.state(), "LFO1");
    const pan = await session.param("Drums", 0, 1);

    const sentBefore = session.events("LFO_SHAPE_UPDATE").length;
    await page.reload();
    await page.locator(".react-flow__node-lfoDrawer").first().waitFor();
    // The editor, shown again, has sent its curve, and the plug-in has run on.
    await expect.poll(() => session.events("LFO_SHAPE_UPDATE").length).toBeGreaterThan(sentBefore);
    await session.command("wait 3 9", "waited");
    expect(section(await session.state(), "LFO1")).toBe(stored);
    expect(await session.param("Drums", 0, 1)).toBe(pan);
  });
});

describe("fitting the view", () => {
  it("fits every node of a page opened in a small window, those never drawn too", async () => {
    const page = await session.open(".react-flow__node-macro", { width: 1024, height: 640 });
    const transform = () => page.locator(".react-flow__viewport").evaluate((v) => (v as HTMLElement).style.transform);
    // The demo's saved view: the canvas's origin 40 pixels in from the pane's corner.
    const saved = "translate(40px, 40px) scale(1)";
    await expect.poll(() => transform()).toBe(saved);
    const stored = await storedFootprints();
    await page.locator(".react-flow__controls-fitview").click();
    await expect.poll(transform).not.toBe(saved);

    const pane = (await page.locator(".react-flow__pane").boundingBox())!;
    const drawn = await drawnNodes(page);
    expect(drawn.map((n) => n.id).sort()).toEqual(stored.map((n) => n.id).sort());
    for (const node of drawn) {
      expect(node.x, node.id).toBeGreaterThanOrEqual(pane.x);
      expect(node.y, node.id).toBeGreaterThanOrEqual(pane.y);
      expect(node.x + node.width, node.id).toBeLessThanOrEqual(pane.x + pane.width);
      expect(node.y + node.height, node.id).toBeLessThanOrEqual(pane.y + pane.height);
    }
    const fitted = (await until(
      async () => session.events("VIEWPORT_CHANGED") as { zoom: number }[],
      (views) => views.length > 0,
    )).at(-1)!;
    expect(fitted.zoom).toBeLessThan(1);
    expect(Number(/scale\(([\d.]+)\)/.exec(await transform())![1])).toBeCloseTo(fitted.zoom, 5);

    // Zoom out zooms out from there: no fit held back comes in its place.
    await page.locator(".react-flow__controls-zoomout").click();
    const after = await until(
      async () => session.events("VIEWPORT_CHANGED") as { zoom: number }[],
      (views) => views.length > 1,
    );
    expect(after.at(-1)!.zoom).toBeCloseTo(fitted.zoom / 1.2, 3);
  });
});

describe("nodes the product places", () => {
  it("puts a macro and an LFO from the canvas menu clear of the nodes where the menu was opened", async () => {
    const page = await session.open(".react-flow__node-lfoDrawer", LARGE);
    await session.graphAtRest();
    const lfo1 = page.locator(".react-flow__node-lfoDrawer");
    const knownIds = new Set((await drawnNodes(page)).map((n) => n.id));
    const newNodes = async () => (await storedFootprints()).filter((n) => !knownIds.has(n.id));

    // Just below LFO 1, then just right of it, each point read from the
    // canvas as drawn at that click: the view moves to show the macro when
    // it lands partly out of view.
    const below = (await lfo1.boundingBox())!;
    await session.canvasMenu({ x: below.x + 60, y: below.y + below.height + 14 }, "Add Macro");
    const [macro] = await until(newNodes, (nodes) => nodes.length === 1);
    await session.node(macro.id).waitFor();
    await session.graphAtRest();
    const beside = (await lfo1.boundingBox())!;
    await session.canvasMenu({ x: beside.x + beside.width + 80, y: beside.y + beside.height + 14 }, "Add LFO");
    const added = await until(
      newNodes,
      (nodes) => nodes.length === 2,
    );
    expect(added.map((n) => n.id.split("-")[0]).sort()).toEqual(["lfo", "macro"]);
    expect(overlapping(await storedFootprints())).toEqual([]);
    // The page answers each new node once it has drawn it.
    const placed = await until(
      async () => session.calls("componentAdded") as { nodeId: string; x: number; y: number }[],
      (calls) => calls.length >= 2,
    );
    expect(placed.map((c) => [c.nodeId, c.x, c.y]).sort()).toEqual(added.map((n) => [n.id, n.x, n.y]).sort());
    expect(session.calls("requestAddComponent").map((c) => (c as { type: string }).type)).toEqual(["macro", "lfo"]);

    // As drawn: the new nodes cover none of the others. The view shows the
    // LFO, which may leave the macro out of it: the whole graph is fitted in.
    await page.locator(".react-flow__controls-fitview").click();
    for (const node of added) await session.node(node.id).waitFor();
    const drawn = await drawnNodes(page);
    const news = drawn.filter((n) => !knownIds.has(n.id));
    expect(news).toHaveLength(2);
    expect(overlapping(drawn).filter((pair) => news.some((n) => pair.includes(n.id)))).toEqual([]);
  });

  it("moves pasted nodes and a loaded patch clear of the graph as one group each, keeping their layout", async () => {
    const page = await session.open(".react-flow__node-lfoDrawer", LARGE);
    await session.graphAtRest();
    const demo = await storedFootprints();
    const boxes = await drawnNodes(page);
    const left = Math.min(...boxes.map((b) => b.x));
    const top = Math.min(...boxes.map((b) => b.y));
    const right = Math.max(...boxes.map((b) => b.x + b.width));
    const bottom = Math.max(...boxes.map((b) => b.y + b.height));
    await session.drag({ x: left - 10, y: top - 10 }, { x: right + 10, y: bottom + 10 });
    await expect.poll(() => page.locator(".react-flow__node.selected").count()).toBe(boxes.length);

    // The demo's layout as offsets from its first macro, the same in every copy.
    const layout = (nodes: Rect[]) => {
      const macro = nodes.find((n) => n.id.startsWith("macro"))!;
      return nodes.map((n) => `${n.id.split("-")[0]} ${n.x - macro.x} ${n.y - macro.y}`).sort();
    };
    const copies = (count: number) => until(storedFootprints, (nodes) => nodes.length === demo.length * count);
    const newest = (nodes: Rect[], known: Rect[]) => nodes.filter((n) => !known.some((k) => k.id === n.id));

    // The selection copied, and kept as a patch.
    await session.copyAsPatch("Demo Group");

    // Pasted at the middle of the canvas, on the demo's nodes.
    await page.keyboard.press("Control+v");
    await expect.poll(() => session.events("PASTE_NODES")).toHaveLength(1);
    const afterPaste = await copies(2);
    expect(overlapping(afterPaste)).toEqual([]);
    const pasted = newest(afterPaste, demo);

    // Loaded where the menu opens, on the demo's nodes.
    await session.canvasMenu({ x: left + 20, y: top + 20 }, "Load Patch...");
    await page.locator(".patch-row", { hasText: "Demo Group" }).click();
    await page.getByRole("button", { name: "Load (new track)" }).click();
    await expect.poll(() => session.events("LOAD_PATCH_DATA")).toHaveLength(1);
    const afterLoad = await copies(3);
    expect(overlapping(afterLoad)).toEqual([]);
    // Both copies are laid out alike: the demo's layout on the grid, moved as a whole.
    expect(layout(newest(afterLoad, afterPaste))).toEqual(layout(pasted));
  });
});

describe("the words and places the design gives", () => {
  it("logs an unreadable preset bank for each LFO, and places the logos as designed wherever the bar fits", async () => {
    const page = await session.open(".react-flow__node-lfoDrawer", LARGE);
    const lfo = (await session.nodeIds("lfoDrawer"))[0];
    await page.evaluate(() => window.dispatchEvent(new CustomEvent("LFO_PRESET_BANK_UPDATE", { detail: "%%%" })));
    await expect.poll(() => session.pageErrors.filter((e) => e.startsWith("LFO "))).toEqual([
      expect.stringMatching(new RegExp(`^LFO ${lfo} failed to decode preset bank:`)),
    ]);

    for (const width of [1920, 1300, 800]) {
      await page.setViewportSize({ width, height: 900 });
      const { bar, items } = await topBarLayout(page);
      if (width === 800) {
        expect(bar.bottom - bar.top, `the bar at ${width} px`).toBeGreaterThan(50);
        expect(logoPlacement(items).makerHeight).toBe(36);
      } else {
        expect(bar.bottom - bar.top, `the bar at ${width} px`).toBe(50);
        expect(logoPlacement(items), `the logos at ${width} px`).toEqual(DESIGNED_LOGOS);
      }
    }
  });
});
