import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { eventually } from "./eventually";
import { settled, topmostAt } from "./harness";
import { pageSession } from "./staticPage";
import { comment, edge, node } from "../support/canvasNodes";

// The canvas of the built page in headless Chromium, with the bridge double
// in place of the native side: real pointer gestures and keys, and the page
// events they send.

const session = pageSession();
let page: Page;

const GRAPH = {
  nodes: [
    comment("comment-1", 0, 0, 800, 400, { data: { label: "Drums", color: "#56ab2f" } }),
    node("macro-1", "macro", 200, 200, { data: { label: "Sweep" }, parentId: "comment-1" }),
    node("control-1", "control", 400, 200, { parentId: "comment-1" }),
    node("knob-1", "knob", 1000, 200, { data: { label: "Cutoff" } }),
    node("lfo-1", "lfoDrawer", 0, 600, { data: { label: "Wobble" } }),
  ],
  edges: [],
  modTableRows: [],
  theme: "cyberpunk",
  selectedSlotId: "",
  showSlotTable: false,
};
const GRAPH_EDGES = [edge("macro-1", "control-1"), edge("control-1", "knob-1"), edge("lfo-1", "knob-1")];

async function openCanvas(document: object = GRAPH, edges: object[] = GRAPH_EDGES): Promise<Page> {
  page = await session.open({ functions: ["requestAddComponent", "componentAdded"] });
  await page.locator(".react-flow__pane").waitFor();
  await page.evaluate(
    ([d, e]) => {
      const double = window.__juceDouble;
      double.loadState(d);
      double.callWindowFunction("refreshEdges", JSON.stringify(e));
    },
    [document, edges] as const,
  );
  if ((document as typeof GRAPH).nodes.length > 0) await page.locator(".react-flow__node").first().waitFor();
  // Edges are drawn once their nodes are measured.
  if (edges.length > 0) await page.locator(".react-flow__edge-path").first().waitFor({ state: "attached" });
  // The slot list starts open and slides away when the document says it is
  // closed; a press at the canvas's left edge lands on it until it has gone.
  await settled(page, ".slot-sidebar");
  return page;
}

const events = session.events;
const calls = (name: string) =>
  page.evaluate((n) => window.__juceDouble.calls.filter((c) => c.name === n).map((c) => c.params), name);
const selectedIds = () =>
  page.evaluate(() => [...document.querySelectorAll(".react-flow__node.selected")].map((n) => n.getAttribute("data-id")));
const nodeTransform = (id: string) =>
  page.evaluate((nodeId) => (document.querySelector(`.react-flow__node[data-id="${nodeId}"]`) as HTMLElement).style.transform, id);

/** Client point of a canvas point (the view starts at zoom 1 with the origin at the pane's corner). */
async function client(x: number, y: number) {
  const pane = (await page.locator(".react-flow__pane").boundingBox())!;
  return { x: pane.x + x, y: pane.y + y };
}

async function centre(selector: string) {
  await page.locator(selector).waitFor();
  const box = (await page.locator(selector).boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

/** A press-move-release; `startsOn` names what the press must land on, waited for first. */
async function drag(from: { x: number; y: number }, to: { x: number; y: number }, button: "left" | "right" = "left", startsOn?: string) {
  if (startsOn) await topmostAt(page, from, startsOn);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down({ button });
  await page.mouse.move(from.x + (to.x - from.x) / 3, from.y + (to.y - from.y) / 3, { steps: 4 });
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.mouse.up({ button });
}

const handle = (nodeId: string, handleId: string) => `.react-flow__node[data-id="${nodeId}"] .react-flow__handle[data-handleid="${handleId}"]`;

/** Presses a node's handle and moves a little, as a connection drag starts. */
async function startConnection(nodeId: string, handleId: string) {
  const from = await centre(handle(nodeId, handleId));
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x - 40, from.y + 10, { steps: 4 });
}

function sendSettings(settings: object) {
  return page.evaluate((value) => {
    const double = window.__juceDouble;
    double.dispatch("globalSettingsLoaded", double.base64Json(value));
  }, settings);
}

describe("the graph canvas in Chromium", () => {
  it("draws a small graph: a comment holding a macro and a link, a knob and an LFO, with their edges", async () => {
    await openCanvas();
    const shots = process.env.FERRULO_SCREENSHOT_DIR;
    if (shots) await page.screenshot({ path: `${shots}/canvas-graph.png` });
    await expect.poll(() => page.locator(".react-flow__edge").count()).toBe(3);
    await expect.poll(() => page.locator(".comment-title").inputValue()).toBe("Drums");
    await expect.poll(() => nodeTransform("macro-1")).toBe("translate(200px, 200px)");
    await expect.poll(() => page.locator(".hint-bar").textContent()).toBe("Disconnect: Alt + LMBGrid Size: G");
  });

  it("adds a node from the context menu and places the node the native side announces on the grid", async () => {
    await openCanvas({ ...GRAPH, nodes: [] }, []);
    const at = await client(900, 550);
    await page.mouse.click(at.x, at.y, { button: "right" });
    await expect.poll(() => page.locator(".canvas-menu-item").allTextContents()).toEqual([
      "Add Macro",
      "Add Control",
      "Add LFO",
      "Last Touched",
      "Load Patch...",
    ]);
    // The press asks for the selected tracks; the open menu asks again every
    // half second, so a slow machine may see a second request here.
    await eventually(async () => {
      const asked = await events("GET_SELECTED_TRACKS");
      expect(asked.length).toBeGreaterThanOrEqual(1);
      expect(asked).toEqual(asked.map(() => ({})));
    });
    await page.locator(".canvas-menu-item", { hasText: "Add Macro" }).click();
    await expect.poll(() => page.locator(".canvas-menu").count()).toBe(0);
    await expect.poll(() => calls("requestAddComponent")).toEqual([[{ type: "macro", x: 900, y: 550 }]]);

    await page.evaluate(() =>
      window.__juceDouble.callWindowFunction(
        "handleNodeAdded",
        JSON.stringify({ id: "macro-2", x: 215, y: 390, label: "It's new", theme: "cyberpunk", type: "macro", value: 0.5, color: "#ff0055" }),
      ),
    );
    await page.locator('.react-flow__node[data-id="macro-2"]').waitFor();
    await expect.poll(() => nodeTransform("macro-2")).toBe("translate(200px, 200px)");
    await expect.poll(() => page.locator('.react-flow__node[data-id="macro-2"]').textContent()).toContain("It's new");
    await expect.poll(() => calls("componentAdded")).toEqual([[{ nodeId: "macro-2", type: "macro", x: 200, y: 200 }]]);
  });

  it("moves the menu left at the window's right edge and closes it on Escape", async () => {
    await openCanvas();
    await page.evaluate(() => {
      window.__lastTouchedParam = "Cutoff";
      window.dispatchEvent(new CustomEvent("lastTouchedChanged", { detail: "Cutoff" }));
    });
    await page.mouse.click(1290, 600, { button: "right" });
    await eventually(async () => {
      const menu = (await page.locator(".canvas-menu").boundingBox())!;
      expect(menu.x + menu.width).toBeLessThanOrEqual(1300);
      expect(menu.x).toBeGreaterThan(1100);
    });
    await expect.poll(() => page.locator(".canvas-menu-item", { hasText: "Add Cutoff" }).count()).toBe(1);
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".canvas-menu").count()).toBe(0);
  });

  it("selects with a box started in a comment's body, without the comment, and sends the keys' events", async () => {
    await openCanvas();
    await drag(await client(100, 300), await client(700, 380), "left", ".react-flow__pane");
    await expect.poll(selectedIds).toEqual(["macro-1", "control-1"]);
    await expect.poll(() => page.locator(".hint-bar").textContent()).toContain("Comment: C");

    await page.keyboard.press("Shift+D");
    await expect
      .poll(async () =>
        ((await events("ALIGN_NODES")) as { direction: string; nodes: { id: string; x: number; width: number }[] }[]).map((a) => [
          a.direction,
          a.nodes.map((n) => [n.id, n.x, n.width]),
        ]),
      )
      .toEqual([
        [
          "right",
          [
            ["macro-1", 200, 176],
            ["control-1", 400, 176],
          ],
        ],
      ]);
    await page.keyboard.press("c");
    await expect.poll(() => events("REQUEST_ADD_COMMENT")).toEqual([
      { position: { x: 170, y: 130 }, width: 436, height: 276, containedNodeIds: ["macro-1", "control-1"] },
    ]);
    await page.keyboard.press("Control+c");
    await expect.poll(() => events("COPY_NODES")).toEqual([{ nodeIds: ["macro-1", "control-1"] }]);
    await page.keyboard.down("f");
    await expect.poll(() => page.locator(".react-flow__edge.edge-flowing").count()).toBe(2);
    await page.keyboard.up("f");
    await expect.poll(() => page.locator(".react-flow__edge.edge-flowing").count()).toBe(0);
    await page.keyboard.press("Space");
    await expect.poll(() => events("FORWARD_KEY_TO_REAPER")).toEqual([{ key: "Space" }]);
    await page.keyboard.press("g");
    await expect.poll(() => events("SET_GLOBAL_SETTING")).toEqual([{ key: "smallGrid", value: true }]);
    await page.keyboard.press("Delete");
    await expect.poll(() => events("REQUEST_DELETE_ITEMS")).toEqual([{ nodes: [{ id: "macro-1" }, { id: "control-1" }] }]);
    await page.keyboard.press("Escape");
    await expect.poll(selectedIds).toEqual([]);
  });

  it("gives a new comment's title the focus with its text selected, and keeps the keys typed there from the canvas and the host", async () => {
    await openCanvas();
    await page.locator('.react-flow__node[data-id="knob-1"]').click();
    await page.keyboard.press("c");
    await expect.poll(() => events("REQUEST_ADD_COMMENT")).toHaveLength(1);
    // The native side answers with the whole graph again, the new comment holding the knob.
    const knob = GRAPH.nodes.find((n) => n.id === "knob-1")!;
    const others = GRAPH.nodes.filter((n) => n !== knob);
    const nodes = [...others, comment("comment-2", 800, 0, 600, 400), { ...knob, position: { x: 200, y: 200 }, parentId: "comment-2" }];
    await page.evaluate((d) => window.__juceDouble.loadState(d), { ...GRAPH, nodes });
    const title = page.locator('.react-flow__node[data-id="comment-2"] .comment-title');
    await expect
      .poll(() => title.evaluate((field: HTMLInputElement) => [document.activeElement === field, field.selectionStart, field.selectionEnd]))
      .toEqual([true, 0, "Comment".length]);

    await page.keyboard.type("Drum group");
    await page.keyboard.press("Enter");
    await expect.poll(() => title.inputValue()).toBe("Drum group");
    await expect.poll(() => events("COMMENT_LABEL_CHANGE")).toEqual([{ id: "comment-2", label: "Drum group" }]);
    expect(await events("FORWARD_KEY_TO_REAPER")).toEqual([]);
    expect(await events("SET_GLOBAL_SETTING")).toEqual([]);
  });

  it("compares a comment's title with, and restores, the title it last sent", async () => {
    await openCanvas();
    const title = page.locator('.react-flow__node[data-id="comment-1"] .comment-title');
    const edit = async (text: string, key: "Enter" | "Escape") => {
      await title.dblclick();
      await page.keyboard.type(text);
      await page.keyboard.press(key);
    };
    await edit("Lead", "Enter");
    // No document follows a title change: the box's own last title counts.
    await edit("Bass", "Escape");
    await expect.poll(() => title.inputValue()).toBe("Lead");
    await edit("Drums", "Enter");
    await edit("Drums", "Enter");
    await expect.poll(() => title.inputValue()).toBe("Drums");
    await expect.poll(() => events("COMMENT_LABEL_CHANGE")).toEqual([
      { id: "comment-1", label: "Lead" },
      { id: "comment-1", label: "Drums" },
    ]);
  });

  it("selects what a right-button lasso touches with swapped buttons, and opens no menu", async () => {
    await openCanvas();
    await sendSettings({ swapMouseButtons: true });
    await page.locator('.react-flow__node[data-id="macro-1"]').click();
    await drag(await client(585, 300), await client(1100, 650), "right");
    await expect.poll(selectedIds).toEqual(["comment-1", "knob-1"]);
    await expect.poll(() => page.locator(".canvas-menu").count()).toBe(0);
  });

  it("sends the connect event of a drag from a handle to another node's handle", async () => {
    await openCanvas();
    await drag(await centre(handle("macro-1", "output")), await centre(handle("knob-1", "input")));
    await expect.poll(() => events("DIRECT_KNOB_CONNECTION")).toEqual([{ sourceId: "macro-1", targetId: "knob-1", targetHandle: "input" }]);
  });

  it("offers a macro placeholder from a knob's input and adds a macro dropped on it", async () => {
    await openCanvas();
    await startConnection("knob-1", "input");
    await page.locator('.react-flow__node[data-id="__virtual_macro__"]').waitFor();
    await expect.poll(() => nodeTransform("__virtual_macro__")).toBe("translate(600px, 200px)");
    await expect.poll(() => nodeTransform("__virtual_lfo__")).toBe("translate(200px, 400px)");
    const to = await centre(handle("__virtual_macro__", "output"));
    await page.mouse.move(to.x, to.y, { steps: 8 });
    await page.mouse.up();
    await expect.poll(() => events("ADD_MACRO_AND_CONNECT")).toEqual([{ x: 600, y: 200, targetId: "knob-1", targetHandle: "input" }]);
    await expect.poll(() => page.locator('.react-flow__node[data-id^="__virtual"]').count()).toBe(0);
  });

  it("offers the macro placeholder clear of the whole of an LFO editor in its way", async () => {
    // The editor's top is in the macro's first choice of row, its lower part in the next.
    const nodes = [node("knob-1", "knob", 1000, 200, { data: { label: "Cutoff" } }), node("lfo-1", "lfoDrawer", 600, 290, { data: { label: "Wobble" } })];
    await openCanvas({ ...GRAPH, nodes }, []);
    await startConnection("knob-1", "input");
    await page.locator('.react-flow__node[data-id="__virtual_macro__"]').waitFor();
    await expect.poll(() => nodeTransform("__virtual_macro__")).toBe("translate(600px, 600px)");
    const box = (id: string) => page.locator(`.react-flow__node[data-id="${id}"]`).boundingBox().then((b) => b!);
    const [macro, lfo] = [await box("__virtual_macro__"), await box("lfo-1")];
    expect(macro.y).toBeGreaterThanOrEqual(lfo.y + lfo.height);
    await page.mouse.up();
  });

  it("disconnects every edge at a handle pressed with Alt, and starts no connection", async () => {
    await openCanvas();
    const at = await centre(handle("knob-1", "input"));
    await page.keyboard.down("Alt");
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.mouse.move(at.x - 60, at.y, { steps: 4 });
    await page.mouse.up();
    await page.keyboard.up("Alt");
    await expect.poll(() => events("REQUEST_DELETE_ITEMS")).toEqual([
      { id: "edge-control-1-knob-1", source: "control-1", target: "knob-1" },
      { id: "edge-lfo-1-knob-1", source: "lfo-1", target: "knob-1" },
    ]);
    await expect.poll(() => page.locator(".react-flow__connectionline").count()).toBe(0);

    const line = (await page.locator('.react-flow__edge[data-id="edge-macro-1-control-1"] .react-flow__edge-path').boundingBox())!;
    // A plain click on an edge deletes nothing: the Alt click after it sends the third delete.
    await page.mouse.click(line.x + line.width / 2, line.y + line.height / 2);
    await page.keyboard.down("Alt");
    await page.mouse.click(line.x + line.width / 2, line.y + line.height / 2);
    await page.keyboard.up("Alt");
    await expect.poll(async () => (await events("REQUEST_DELETE_ITEMS")).slice(2)).toEqual([
      { id: "edge-macro-1-control-1", source: "macro-1", target: "control-1" },
    ]);
  });

  it("pans with a right-button drag, reporting the view once it rests, and opens no menu", async () => {
    await openCanvas();
    const cursor = (name: string) =>
      page.waitForFunction((c) => getComputedStyle(document.querySelector(".react-flow__pane")!).cursor === c, name);
    await cursor("crosshair");
    // A right click opens the menu and leaves the view where it was: nothing to report.
    const click = await client(700, 500);
    await page.mouse.click(click.x, click.y, { button: "right" });
    await page.locator(".canvas-menu").waitFor();
    await page.keyboard.press("Escape");
    const from = await client(900, 500);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down({ button: "right" });
    await page.mouse.move(from.x + 100, from.y - 50, { steps: 8 });
    await cursor("grabbing");
    await page.mouse.up({ button: "right" });
    await cursor("crosshair");
    await expect.poll(() => events("VIEWPORT_CHANGED")).toEqual([{ x: 100, y: -50, zoom: 1 }]);
    await expect.poll(() => page.locator(".canvas-menu").count()).toBe(0);
    await expect.poll(() => nodeTransform("macro-1")).toBe("translate(200px, 200px)");
  });

  it("drops a dragged node on the grid led by the grab point, and into a comment", async () => {
    await openCanvas();
    const knob = (await page.locator('.react-flow__node[data-id="knob-1"]').boundingBox())!;
    await drag({ x: knob.x + 30, y: knob.y + 20 }, await client(1230, 450));
    await expect.poll(() => events("NODE_POSITION_CHANGED")).toEqual([
      { leaderId: "knob-1", leaderX: 1200, leaderY: 400, gridDeltaX: 200, gridDeltaY: 200, nodes: ["knob-1"], parentChanges: [] },
    ]);
    await expect.poll(() => nodeTransform("knob-1")).toBe("translate(1200px, 400px)");

    const moved = (await page.locator('.react-flow__node[data-id="knob-1"]').boundingBox())!;
    await drag({ x: moved.x + 30, y: moved.y + 30 }, await client(630, 250));
    await expect.poll(() => events("NODE_PARENT_CHANGED_BATCH")).toEqual([
      { nodes: [{ nodeId: "knob-1", parentComment: "comment-1", x: 600, y: 200 }] },
    ]);
    expect(await events("NODE_POSITION_CHANGED")).toHaveLength(1);
  });

  it("drags a comment by its title bar and takes in the free node it lands over", async () => {
    await openCanvas();
    // Away from the pane's edge, where the view would follow the pointer.
    await drag(await client(600, 60), await client(1000, 60));
    await expect.poll(() => events("NODE_POSITION_CHANGED")).toEqual([
      {
        leaderId: "comment-1",
        leaderX: 400,
        leaderY: 0,
        gridDeltaX: 400,
        gridDeltaY: 0,
        nodes: ["comment-1"],
        parentChanges: [{ nodeId: "knob-1", parentComment: "comment-1", x: 600, y: 200 }],
      },
    ]);
    expect(await events("TEXT_INPUT_FOCUS")).toEqual([]);
    await expect.poll(() => nodeTransform("knob-1")).toBe("translate(1000px, 200px)");
  });

  it("pushes members out of a comment shrunk below them", async () => {
    await openCanvas();
    await drag(await centre('.react-flow__node[data-id="comment-1"] .react-flow__resize-control.handle.bottom.right'), await client(620, 260));
    await expect.poll(() => events("COMMENT_RESIZED")).toEqual([
      {
        id: "comment-1",
        x: 0,
        y: 0,
        width: 600,
        height: 200,
        nodes: [
          { nodeId: "macro-1", parentComment: "", x: 200, y: 200 },
          { nodeId: "control-1", parentComment: "", x: 400, y: 200 },
        ],
      },
    ]);
  });
});
