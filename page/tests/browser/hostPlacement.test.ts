import type { Page } from "playwright-core";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { settled } from "./harness";
import { drawnNodes, elements, HostSession, overlap, until, type Rect, type XY } from "./hostSession";

// Where the nodes the product places land, against the real plug-in in the
// host program on the demo project, in the plug-in window's size and in a
// smaller one: on the grid cell of the point the user chose when it is free,
// else on the free cell nearest to it, whether or not in view; the view then
// moves to draw it wholly inside the canvas, on no other node.

let session: HostSession;

beforeEach(async () => {
  session = await HostSession.start();
});

afterEach(async (context) => {
  // The steps a test that did not pass took, the one it stopped in last
  // (with FERRULO_STEPS, those of every test, to see where the time goes).
  const report = context.task.result?.state !== "pass" || Boolean(process.env.FERRULO_STEPS);
  if (report && session?.steps.length) console.log(`${context.task.fullName}:\n${session.stepReport()}`);
  // What the canvas showed at the end, to look at.
  // The window's size is in the name, so that the two sizes' pictures are kept apart.
  const name = context.task.fullName.split(" > ").slice(1).join(" ").replace(/\W+/g, "-").slice(0, 90);
  await session?.page?.screenshot({ path: `${process.env.FERRULO_SHOTS ?? "/tmp"}/placement-${name}.png` }).catch(() => undefined);
  await session?.close();
});

/** One named step of the running test (`HostSession.step`). */
const step = <T>(name: string, act: () => Promise<T>): Promise<T> => session.step(name, act);

/** The demo in a page of the given size, its canvas at rest: each test's first steps. */
async function openDemo(size: { width: number; height: number }): Promise<Page> {
  const page = await step("open the page", () => session.open(".react-flow__node-lfoDrawer", size));
  await step("canvas at rest", () => session.graphAtRest());
  return page;
}

const SIZES = [
  { width: 1300, height: 747 },
  { width: 1024, height: 640 },
];

/** An LFO's width: how far from the chosen point a node may land while there is room near it. */
const NEAR = 600;

/** The canvas element's box and the view's pan and zoom. */
async function canvasView(page: Page) {
  return page.evaluate(() => {
    const pane = document.querySelector(".react-flow")!.getBoundingClientRect();
    const transform = (document.querySelector(".react-flow__viewport") as HTMLElement).style.transform;
    const [, x, y, zoom] = /translate\(([-\d.e]+)px, ([-\d.e]+)px\) scale\(([-\d.e]+)\)/.exec(transform)!.map(Number);
    return { pane: { x: pane.x, y: pane.y, width: pane.width, height: pane.height }, x, y, zoom };
  });
}

type CanvasView = Awaited<ReturnType<typeof canvasView>>;

/** The canvas point under a client point in that view. */
const canvasPoint = (view: CanvasView, client: XY): XY => ({
  x: (client.x - view.pane.x - view.x) / view.zoom,
  y: (client.y - view.pane.y - view.y) / view.zoom,
});

/** The canvas point under a client point. */
async function toCanvas(page: Page, client: XY): Promise<XY> {
  return canvasPoint(await canvasView(page), client);
}

/** The drawn boxes of the canvas nodes other than comment boxes, in client coordinates. */
const drawnNonComments = (page: Page) => drawnNodes(page, ".react-flow__node:not(.react-flow__node-comment)");

/** Every node's stored top-left corner on the canvas (a comment member's box position added), by id. */
async function storedCorners(): Promise<Map<string, XY>> {
  const state = await session.state();
  const boxes = new Map(elements(state, /^Comment\d*$/).map((c) => [c.attrs.id, { x: Number(c.attrs.X), y: Number(c.attrs.Y) }]));
  const corners = new Map<string, XY>();
  for (const e of elements(state, /^(Macro|LFO|Param|UnAssigned)\d*$/)) {
    if (e.attrs.X === undefined || !e.attrs.id) continue;
    const box = e.attrs.ParentComment ? boxes.get(e.attrs.ParentComment) : undefined;
    corners.set(e.attrs.id, { x: Number(e.attrs.X) + (box?.x ?? 0), y: Number(e.attrs.Y) + (box?.y ?? 0) });
  }
  return corners;
}

/** The grid step of the demo project (the 200 grid) and a macro's footprint. */
const GRID = 200;

/** Every node's footprint on the canvas as the plug-in stores it (a comment member's box position added). */
async function storedFootprints(): Promise<Rect[]> {
  const state = await session.state();
  const boxes = new Map(elements(state, /^Comment\d*$/).map((c) => [c.attrs.id, { x: Number(c.attrs.X), y: Number(c.attrs.Y) }]));
  return elements(state, /^(Macro|LFO|Param|UnAssigned)\d*$/)
    .filter((e) => e.attrs.X !== undefined && e.attrs.id)
    .map((e) => {
      const box = e.attrs.ParentComment ? boxes.get(e.attrs.ParentComment) : undefined;
      const x = Number(e.attrs.X) + (box?.x ?? 0);
      const y = Number(e.attrs.Y) + (box?.y ?? 0);
      return { id: e.attrs.id, x, y, width: e.attrs.id.startsWith("lfo") ? 3 * GRID : GRID, height: GRID };
    });
}

/**
 * Where a macro asked for at the grid cell `cell` lands by the placement
 * rule: the cell when it is free, else the free cell nearest to it (ties:
 * right, left, up, down; then the nearer row, above first).
 */
function cellByTheRule(cell: XY, obstacles: Rect[]): XY {
  const direction = (dx: number, dy: number) => (dx > 0 ? 0 : dx < 0 ? 1 : dy <= 0 ? 2 : 3);
  const key = (dx: number, dy: number) => [dx * dx + dy * dy, direction(dx, dy), Math.abs(dy), dy];
  const before = (a: number[], b: number[]) => {
    const i = a.findIndex((v, n) => v !== b[n]);
    return i >= 0 && a[i] < b[i];
  };
  let best: number[] | null = null;
  let bestOffset = { x: 0, y: 0 };
  for (let dy = -3000; dy <= 3000; dy += GRID)
    for (let dx = -3000; dx <= 3000; dx += GRID) {
      const place = { id: "", x: cell.x + dx, y: cell.y + dy, width: GRID, height: GRID };
      if (obstacles.some((o) => overlap(o, place))) continue;
      const k = key(dx, dy);
      if (!best || before(k, best)) [best, bestOffset] = [k, { x: dx, y: dy }];
    }
  return { x: cell.x + bestOffset.x, y: cell.y + bestOffset.y };
}

/** Whether the client point lies on the empty canvas (no node, panel or control over it). */
const onEmptyCanvas = (page: Page, at: XY) =>
  page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.classList.contains("react-flow__pane") ?? false, at);

/** Ids of the nodes the plug-in holds, to tell the new ones (the canvas draws only those in view). */
async function drawnIds(_page: Page): Promise<Set<string>> {
  return new Set((await storedCorners()).keys());
}

/** The ids of nodes of that kind ("macro", "lfo", "knob", "control") the plug-in holds now and not among `known`. */
async function newNodes(_page: Page, known: Set<string>, prefix: string, count = 1): Promise<string[]> {
  const ids = await until(
    async () => [...(await storedCorners()).keys()].filter((id) => !known.has(id) && id.startsWith(prefix)),
    (found) => found.length >= count,
  );
  expect(ids).toHaveLength(count);
  return ids;
}

/** Whether the node is drawn wholly inside the canvas. */
async function whollyInside(page: Page, id: string): Promise<boolean> {
  const view = await canvasView(page);
  const box = await session.node(id).boundingBox();
  return (
    box !== null &&
    box.x >= view.pane.x - 0.5 &&
    box.y >= view.pane.y - 0.5 &&
    box.x + box.width <= view.pane.x + view.pane.width + 0.5 &&
    box.y + box.height <= view.pane.y + view.pane.height + 0.5
  );
}

/**
 * Waits until a node just placed is drawn wholly inside the canvas (the view
 * moves to it a few frames after it arrives) and the canvas is at rest, so
 * that boxes read next are where the user sees them.
 */
async function shownAtRest(page: Page, id: string): Promise<void> {
  await session.node(id).waitFor();
  await expect.poll(() => whollyInside(page, id), { message: `${id} wholly inside the canvas` }).toBe(true);
  await session.graphAtRest();
}

/** The node is drawn wholly inside the canvas (once the view has moved to it) and covers no other node. */
async function expectInViewOnNoOtherNode(page: Page, id: string): Promise<void> {
  await shownAtRest(page, id);
  const covered = async () => {
    const drawn = await drawnNonComments(page);
    const mine = drawn.find((n) => n.id === id)!;
    return drawn.filter((n) => n.id !== id && overlap(n, mine)).map((n) => n.id);
  };
  await expect.poll(covered, { message: `nodes ${id} covers` }).toEqual([]);
}

/**
 * The node is drawn wholly inside the canvas, covers no other node, and its
 * stored top-left corner lies within NEAR canvas units of the chosen point.
 */
async function expectPlacedWell(page: Page, id: string, chosen: XY, near = NEAR): Promise<void> {
  await expectInViewOnNoOtherNode(page, id);
  const corner = await until(storedCorners, (c) => c.has(id)).then((c) => c.get(id)!);
  expect(Math.hypot(corner.x - chosen.x, corner.y - chosen.y), `${id} at ${corner.x},${corner.y} from ${chosen.x},${chosen.y}`).toBeLessThanOrEqual(near);
}

/** A node's handle, as a selector. */
const handleSelector = (id: string, handle: string) => `.react-flow__node[data-id="${id}"] .react-flow__handle[data-handleid="${handle}"]`;

/** The client centre of a node's handle. */
const handleOf = (id: string, handle: string) => session.centre(handleSelector(id, handle));

/**
 * Drags a connection off a knob's input until the macro placeholder shows,
 * and drops it on the placeholder's output; the placeholder's top-left
 * corner on the canvas, where the macro is asked for.
 */
async function dropOnMacroPlaceholder(page: Page, knob: string): Promise<XY> {
  const input = await handleOf(knob, "input");
  await page.mouse.move(input.x, input.y);
  await page.mouse.down();
  await page.mouse.move(input.x - 120, input.y, { steps: 6 });
  const placeholder = session.node("__virtual_macro__");
  await placeholder.waitFor();
  await settled(page, '.react-flow__node[data-id="__virtual_macro__"]');
  const box = (await placeholder.boundingBox())!;
  const chosen = await toCanvas(page, { x: box.x, y: box.y });
  await session.dropOn(handleSelector("__virtual_macro__", "output"));
  return chosen;
}

/** The first drawn node whose text includes `text`. */
async function nodeWithText(page: Page, kind: string, text: string): Promise<string> {
  const node = page.locator(`.react-flow__node-${kind}`, { hasText: text }).first();
  await node.waitFor();
  return (await node.getAttribute("data-id"))!;
}

/** Moves the view with a right-button drag, as the user pans. */
async function pan(page: Page, from: XY, to: XY): Promise<void> {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down({ button: "right" });
  await page.mouse.move(to.x, to.y, { steps: 10 });
  await page.mouse.up({ button: "right" });
}

describe.each(SIZES)("in a $width × $height window", (size) => {
  // Some thirty rounds of add, check and undo: on a machine whose cores other
  // work shares, more than the time one test of a few steps gets.
  it("puts a macro from the canvas menu on the clicked cell when it is free, else on the nearest free cell", async () => {
    const page = await openDemo(size);
    // A 9 × 7 grid of points over the canvas, kept where it is empty. Each
    // add may move the view, so each point and what lies under it is read
    // from the canvas as it is at that click, once the view is at rest.
    const fractions: XY[] = [];
    for (let row = 0; row < 7; row++) for (let column = 0; column < 9; column++) fractions.push({ x: (column + 0.5) / 9, y: (row + 0.5) / 7 });
    let tried = 0;
    let ownCell = 0;
    for (const fraction of fractions) {
      const { at, click } = await step(`the point at ${fraction.x.toFixed(2)},${fraction.y.toFixed(2)} of the canvas`, async () => {
        await session.graphAtRest();
        const view = await canvasView(page);
        const at = { x: view.pane.x + view.pane.width * fraction.x, y: view.pane.y + view.pane.height * fraction.y };
        return { at, click: canvasPoint(view, at) };
      });
      if (!(await onEmptyCanvas(page, at))) continue;
      tried++;
      const cell = { x: Math.floor(click.x / GRID) * GRID, y: Math.floor(click.y / GRID) * GRID };
      const obstacles = await storedFootprints();
      const expected = cellByTheRule(cell, obstacles);
      if (expected.x === cell.x && expected.y === cell.y) ownCell++;

      const known = await drawnIds(page);
      const id = await step(`Add Macro at ${at.x.toFixed(0)},${at.y.toFixed(0)} (cell ${cell.x},${cell.y})`, async () => {
        await session.canvasMenu(at, "Add Macro");
        const [added] = await newNodes(page, known, "macro");
        const corner = (await storedCorners()).get(added);
        expect(corner, `a click at ${at.x},${at.y} (cell ${cell.x},${cell.y})`).toEqual(expected);
        await expectInViewOnNoOtherNode(page, added);
        return added;
      });

      // Undone before the next click; the view stays where it moved.
      await step(`undo ${id}`, async () => {
        await page.keyboard.press("Control+z");
        await expect.poll(async () => (await storedCorners()).has(id)).toBe(false);
        await expect.poll(() => session.node(id).count()).toBe(0);
        await session.graphAtRest();
      });
    }
    // Most of the empty canvas has its own cell free; some points lie in the
    // gaps between the demo's nodes, whose cells are taken.
    expect(tried).toBeGreaterThan(20);
    expect(ownCell).toBeGreaterThan(tried / 2);
    expect(session.pageErrors).toEqual([]);
  }, 900_000);

  it("puts a node from the canvas menu where the menu opened, or beside it, in view", async () => {
    const page = await openDemo(size);
    const links = await session.nodeIds("control");
    const lfo = (await page.locator(".react-flow__node-lfoDrawer").boundingBox())!;
    const macroLink = (await session.node(links[0]).boundingBox())!;
    const secondLink = (await session.node(links[1]).boundingBox())!;

    const picks: { at: XY; item: string; prefix: string }[] = [
      // Right of the second link node: a place an LFO does not fit in.
      { at: { x: Math.min(secondLink.x + secondLink.width + 30, size.width - 20), y: secondLink.y + 40 }, item: "Add LFO", prefix: "lfo" },
      // Just below LFO 1.
      { at: { x: lfo.x + 60, y: lfo.y + lfo.height + 14 }, item: "Add LFO", prefix: "lfo" },
      // Right of Macro 1's link node, on the cutoff knob.
      { at: { x: macroLink.x + macroLink.width + 40, y: macroLink.y + 40 }, item: "Add Macro", prefix: "macro" },
    ];
    for (const pick of picks) {
      const known = await drawnIds(page);
      const chosen = await toCanvas(page, pick.at);
      await step(`${pick.item} at ${pick.at.x.toFixed(0)},${pick.at.y.toFixed(0)}`, async () => {
        await session.canvasMenu(pick.at, pick.item);
        const [id] = await newNodes(page, known, pick.prefix);
        await expectPlacedWell(page, id, chosen);
      });
    }
    expect(session.pageErrors).toEqual([]);
  });

  it("puts a macro made by dropping a connection on its placeholder at the placeholder, or beside it", async () => {
    const page = await openDemo(size);
    const knob = await step("the DEPTH knob in view", async () => {
      // In the small window the knob lies beyond the right edge: the user pans it into view first.
      if (size.width < 1300) await pan(page, { x: 700, y: 300 }, { x: 700 - 400, y: 300 - 150 });
      await session.graphAtRest();
      const id = await nodeWithText(page, "knob", "DEPTH (%)");
      await expect.poll(async () => (await session.node(id).boundingBox())!.x + 200 < size.width).toBe(true);
      return id;
    });

    const known = await drawnIds(page);
    const chosen = await step("drop the knob's input on the macro placeholder", () => dropOnMacroPlaceholder(page, knob));

    await step("the new macro placed at the placeholder, and its link", async () => {
      const [macro] = await newNodes(page, known, "macro");
      await expectPlacedWell(page, macro, chosen);
      // Its link joins it (where links go is the comment box test's).
      await newNodes(page, known, "control");
    });
    expect(session.pageErrors).toEqual([]);
  });

  it("pastes at the middle of the canvas and loads a patch where the menu opened, each as a group beside the point, in view", async () => {
    const page = await openDemo(size);
    // Macro 1 and its link node, copied and kept as a patch.
    const links = await session.nodeIds("control");
    const macro = (await session.nodeIds("macro"))[0];
    await step("select Macro 1 and its link", async () => {
      await session.node(macro).click({ position: { x: 20, y: 30 } });
      await session.node(links[0]).click({ position: { x: 20, y: 30 }, modifiers: ["Control"] });
      await expect.poll(() => page.locator(".react-flow__node.selected").count()).toBe(2);
    });
    await step("copy them and save them as a patch", () => session.copyAsPatch("Macro Pair"));

    // Pasted: the middle of the canvas lies among the demo's nodes.
    let known = await drawnIds(page);
    const view = await canvasView(page);
    const middle = await toCanvas(page, { x: view.pane.x + view.pane.width / 2, y: view.pane.y + view.pane.height / 2 });
    const [pastedMacro, pastedLink] = await step("paste", async () => {
      await page.keyboard.press("Control+v");
      const [m] = await newNodes(page, known, "macro");
      const [l] = await newNodes(page, known, "control");
      // The group's top-left node lands near the point; its link keeps its place beside it.
      await expectPlacedWell(page, m, middle);
      await expectInViewOnNoOtherNode(page, l);
      return [m, l];
    });

    // Loaded where the menu opens, on the cutoff knob.
    known = await drawnIds(page);
    const cutoff = (await session.node(await nodeWithText(page, "knob", "CUTOFF")).boundingBox())!;
    const at = { x: cutoff.x + 30, y: cutoff.y + 30 };
    const chosen = await toCanvas(page, at);
    const [loadedMacro, loadedLink] = await step("load the patch where the menu opened", async () => {
      await session.canvasMenu(at, "Load Patch...");
      await page.locator(".patch-row", { hasText: "Macro Pair" }).click();
      await page.getByRole("button", { name: "Load (new track)" }).click();
      const [m] = await newNodes(page, known, "macro");
      const [l] = await newNodes(page, known, "control");
      await expectPlacedWell(page, m, chosen);
      await expectInViewOnNoOtherNode(page, l);
      return [m, l];
    });

    // Each copy keeps the pair's layout: the link where it stands from its macro in the demo.
    const corners = await storedCorners();
    const apart = (m: string, l: string) => ({ x: corners.get(l)!.x - corners.get(m)!.x, y: corners.get(l)!.y - corners.get(m)!.y });
    for (const [m, l] of [
      [pastedMacro, pastedLink],
      [loadedMacro, loadedLink],
    ])
      expect(apart(m, l)).toEqual(apart(macro, links[0]));
    expect(session.pageErrors).toEqual([]);
  });

  it("shows the title of a comment made around a selection at the view's top edge, moving the view no further", async () => {
    const page = await openDemo(size);
    const selected = () => page.locator(".react-flow__node.selected").evaluateAll((nodes) => nodes.map((n) => n.getAttribute("data-id")));
    const [macro] = await session.nodeIds("macro");
    await step("the demo's macro and LFO selected, at the view's top edge", async () => {
      // The demo opens with them selected; a click on the macro and the LFO's header selects them otherwise.
      if ((await selected()).length !== 2) {
        await session.node(macro).click({ position: { x: 20, y: 30 } });
        await page.locator(".react-flow__node-lfoDrawer").click({ position: { x: 120, y: 10 }, modifiers: ["Control"] });
      }
      await expect.poll(async () => (await selected()).length).toBe(2);
      const view = await canvasView(page);
      const top = Math.min(...(await drawnNodes(page, ".react-flow__node.selected")).map((n) => n.y));
      // The comment's header stands above the selection, beyond the canvas's top.
      expect(top - view.pane.y).toBeLessThan(100);
    });
    const before = await canvasView(page);
    await step("C", () => page.keyboard.press("c"));
    const title = page.locator(".react-flow__node-comment .comment-title");
    await step("the new comment's title has the focus inside the canvas", async () => {
      await expect.poll(() => title.evaluate((field) => document.activeElement === field).catch(() => false)).toBe(true);
      await expect
        .poll(async () => {
          const [box, view] = [await title.boundingBox(), await canvasView(page)];
          return box !== null && box.y >= view.pane.y - 0.5 && box.y + box.height <= view.pane.y + view.pane.height + 0.5;
        })
        .toBe(true);
      await session.graphAtRest();
    });
    // Moved only as far as the title needed: it lies at the canvas's top edge
    // (and at its left edge where it stuck out there), at the same zoom.
    const after = await canvasView(page);
    const box = (await title.boundingBox())!;
    expect(after.zoom).toBe(before.zoom);
    expect(after.y).toBeGreaterThan(before.y);
    expect(box.y - after.pane.y).toBeGreaterThanOrEqual(-0.5);
    expect(box.y - after.pane.y).toBeLessThan(1.5);
    if (after.x !== before.x) {
      expect(after.x).toBeGreaterThan(before.x);
      expect(box.x - after.pane.x).toBeGreaterThanOrEqual(-0.5);
      expect(box.x - after.pane.x).toBeLessThan(1.5);
    }
    await page.keyboard.type("Pair");
    await page.keyboard.press("Enter");
    await expect.poll(async () => elements(await session.state(), /^Comment\d*$/).map((c) => c.attrs.Label)).toEqual(["Pair"]);
    expect(session.pageErrors).toEqual([]);
  });

  it("keeps a link made by dropping a connection off a node inside a comment box", async () => {
    const page = await openDemo(size);
    const lfo = (await page.locator(".react-flow__node-lfoDrawer").boundingBox())!;

    // Macro 2 below LFO 1, the drums' EQ Mid Gain beside it.
    let known = await drawnIds(page);
    const below = { x: lfo.x + 60, y: lfo.y + lfo.height + 14 };
    const macro2 = await step("add Macro 2 below LFO 1", async () => {
      await session.canvasMenu(below, "Add Macro");
      const [id] = await newNodes(page, known, "macro");
      await shownAtRest(page, id);
      return id;
    });
    await step("touch the drums' EQ Mid Gain", async () => {
      await session.param("Drums", 1, 1, "touch");
      await page.waitForFunction(() => JSON.stringify(window.__lastTouchedParam ?? "").includes("Mid Gain"));
    });
    const macroBox = (await session.node(macro2).boundingBox())!;
    known = await drawnIds(page);
    const knob = await step("add the Mid Gain knob beside Macro 2", async () => {
      await session.canvasMenu({ x: macroBox.x + macroBox.width + 40, y: macroBox.y + 40 }, "Add JS: 3-Band EQ: Mid Gain");
      const [id] = await newNodes(page, known, "knob");
      await shownAtRest(page, id);
      return id;
    });

    // Linked: a link node between them.
    known = await drawnIds(page);
    await step("link Macro 2 to the knob", async () => {
      const output = await handleOf(macro2, "output");
      await page.mouse.move(output.x, output.y);
      await page.mouse.down();
      await session.dropOn(handleSelector(knob, "input"));
      const [firstLink] = await newNodes(page, known, "control");
      await shownAtRest(page, firstLink);
    });

    // Macro 2 in a comment box of its own.
    await step("select Macro 2 alone", async () => {
      await page.mouse.click(5, size.height - 5);
      await expect.poll(() => page.locator(".react-flow__node.selected").count()).toBe(0);
      await session.node(macro2).click({ position: { x: 20, y: 30 } });
      await expect.poll(() => page.locator(".react-flow__node.selected").evaluateAll((nodes) => nodes.map((n) => n.getAttribute("data-id")))).toEqual([macro2]);
    });
    await step("put Macro 2 in a comment box", async () => {
      await page.keyboard.press("c");
      await page.locator(".react-flow__node-comment .comment-title").waitFor();
      await page.keyboard.press("Escape");
      await expect.poll(async () => (await storedCorners()).has(macro2) && (await session.state()).includes("ParentComment")).toBe(true);
      await session.graphAtRest();
    });

    // The knob's input dropped on the macro placeholder: a new macro, and a
    // new link, whose place left of the knob is Macro 2's. The user zooms out
    // first, so that the placeholder, below what is in the way, is in view.
    await step("zoom out", async () => {
      const zoomed = (await canvasView(page)).zoom;
      for (let step = 0; step < (size.width < 1300 ? 4 : 2); step++) await page.locator(".react-flow__controls-zoomout").click();
      await expect.poll(async () => (await canvasView(page)).zoom).toBeLessThan(zoomed * 0.8);
      await session.graphAtRest();
    });
    known = await drawnIds(page);
    await step("drop the knob's input on the macro placeholder", () => dropOnMacroPlaceholder(page, knob));
    const link = await step("the new link placed left of the knob", async () => {
      const [id] = await newNodes(page, known, "control");
      const knobCorner = (await storedCorners()).get(knob)!;
      await expectPlacedWell(page, id, { x: knobCorner.x - 200, y: knobCorner.y });
      return id;
    });
    const corners = await storedCorners();
    expect(corners.get(link)).not.toEqual(corners.get(macro2));
    expect(session.pageErrors).toEqual([]);
  });
});
