import type { Locator, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { eventually } from "./eventually";
import { settled } from "./harness";
import { pageSession } from "./staticPage";
import { shot } from "../support/shots";
import { canvasDocument, comment, edge, node } from "../support/canvasNodes";

// Knob, macro and link nodes and the modulation table in the built page, in
// headless Chromium with the bridge double: real drags, and pictures of each
// (written to the folder FERRULO_SHOTS names, when set, to look at).

const session = pageSession();
let page: Page;

const anchors = [
  { x: 0, y: 0, tension: 0.5 },
  { x: 0.5, y: 1, tension: 0.8 },
  { x: 1, y: 0, tension: 0.5 },
];

const DOCUMENT = {
  nodes: [
    node("macro-1", "macro", 0, 0, { data: { label: "Sweep", value: 0.4, theme: "ocean", midiCC: 74, automationMode: "touch" } }),
    node("control-1", "control", 260, 0, { data: { modDepth: -0.35, skew: 0.25, isBipolar: true, theme: "cyberpunk" } }),
    node("knob-1", "knob", 520, 0, { data: { label: "Filter Cutoff Frequency", value: 0.3, displayValue: "1234.567 Hz", decimals: 1, showModArcs: false } }),
    node("knob-2", "knob", 260, 260, { data: { label: "Res", value: 0.6, displayValue: "0.60", showModArcs: true } }),
    node("lfo-1", "lfoDrawer", 0, 500, { data: { label: "Wobble", mode: "SYNC", rate: "", anchors } }),
  ],
  edges: [],
  modTableRows: [
    { id: "Macro1-0-0", macro: "Sweep", macroId: "macro-1", isLfoMacro: false, controlId: "control-1", param: "Filter Cutoff Frequency", paramId: "knob-1", macroTheme: "ocean" },
    { id: "LFO1-1-1", macro: "Wobble", macroId: "lfo-1", isLfoMacro: true, controlId: "control-1", param: "Res", paramId: "knob-2" },
    { id: "orphan-UnAssigned-2", macro: "---", isLfoMacro: false, controlId: "control-1", param: "---" },
  ],
  theme: "cyberpunk",
  selectedSlotId: "",
  showSlotTable: false,
  showModTable: true,
};
const EDGES = [edge("macro-1", "control-1"), edge("control-1", "knob-1"), edge("control-1", "knob-2")];

const BATCH = {
  "knob-1": 0.3,
  "knob-2": 0.6,
  __modDepths__: { "knob-1": 0.2, "knob-2": -0.15 },
  __modulatedDisplayValues__: { "knob-1": "2345.678 Hz" },
  __modArcs__: {
    "knob-1": [{ controlId: "control-1", themeId: "cyberpunk", minOffset: 0, maxOffset: 0.35 }],
    "knob-2": [
      { controlId: "control-1", themeId: "cyberpunk", minOffset: -0.2, maxOffset: 0.1 },
      { controlId: "control-9", themeId: "ocean", minOffset: 0, maxOffset: 0.25 },
    ],
  },
};

async function openNodes(): Promise<Page> {
  page = await session.open();
  await page.locator(".react-flow__pane").waitFor();
  await page.evaluate(
    ([d, e, b]) => {
      const double = window.__juceDouble;
      double.loadState(d);
      double.callWindowFunction("refreshEdges", JSON.stringify(e));
      double.callWindowFunction("handleReaperParamChangeBatch", JSON.stringify(b));
    },
    [DOCUMENT, EDGES, BATCH] as const,
  );
  await page.locator(".knob-node").first().waitFor();
  await page.locator(".modtable-row").first().waitFor();
  await settled(page, ".slot-sidebar");
  return page;
}

const nodeBox = (id: string) => page.locator(`.react-flow__node[data-id="${id}"]`).boundingBox();

describe("canvas nodes in Chromium", () => {
  it("draws each node kind at its size, with the arcs and texts of the batch, and the table beside the canvas", async () => {
    await openNodes();
    for (const id of ["macro-1", "control-1", "knob-1"]) {
      await expect.poll(async () => {
        const box = (await nodeBox(id))!;
        return [Math.round(box.width), Math.round(box.height)];
      }).toEqual([176, 176]);
    }
    const knob = page.locator('.react-flow__node[data-id="knob-1"]');
    await expect.poll(() => knob.locator(".node-value").textContent()).toBe("1234.5 Hz");
    await expect.poll(() => knob.locator(".knob-modulated").textContent()).toBe("2345.6 Hz");
    await expect.poll(() => knob.locator(".knob-arc-sum").count()).toBe(1);
    await expect.poll(() => page.locator('.react-flow__node[data-id="knob-2"] .knob-arc-entry').count()).toBe(2);
    await expect.poll(() => page.locator('.react-flow__node[data-id="control-1"] .control-depth-value').textContent()).toBe("-35.0%");
    await expect.poll(() => page.locator('.react-flow__node[data-id="macro-1"] .midi-learn-button').textContent()).toBe("CC 74");
    await expect.poll(async () => Math.round((await page.locator(".modtable").boundingBox())!.width)).toBe(544);
    await expect.poll(() => page.locator('[data-row-id="LFO1-1-1"] .dropdown-button').textContent()).toBe("1/4");

    // The pointer over the link lights its arc on the knobs it drives.
    await page.locator('.react-flow__node[data-id="control-1"] .control-depth-label').hover();
    await expect.poll(() => page.locator('.react-flow__node[data-id="knob-1"] .knob-arc-hovered').count()).toBe(1);

    await shot(page, "macro", '.react-flow__node[data-id="macro-1"]');
    await shot(page, "link", '.react-flow__node[data-id="control-1"]');
    await shot(page, "knob-collapsed-arcs", '.react-flow__node[data-id="knob-1"]');
    await shot(page, "knob-expanded-arcs", '.react-flow__node[data-id="knob-2"]');
    await shot(page, "table", ".modtable");
    await page.mouse.move(10, 700);
    await shot(page, "page", ".app");
  });

  it("sends a knob drag as PARAM_EDIT_STARTED, the values, and PARAM_EDIT_ENDED", async () => {
    await openNodes();
    const before = (await nodeBox("knob-1"))!;
    const body = (await page.locator('.react-flow__node[data-id="knob-1"] .knob-body').boundingBox())!;
    const x = body.x + body.width / 2;
    const y = body.y + body.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x, y - 50, { steps: 5 });
    await page.mouse.up();

    await eventually(async () => {
      const sent = (await page.evaluate(() => window.__juceDouble.sent)).filter((e) =>
        ["PARAM_EDIT_STARTED", "REACT_PARAM_CHANGED", "PARAM_EDIT_ENDED"].includes(e.eventId),
      );
      expect(sent[0]).toEqual({ eventId: "PARAM_EDIT_STARTED", payload: { nodeType: "knob", parentId: "knob-1" } });
      expect(sent.at(-1)).toEqual({ eventId: "PARAM_EDIT_ENDED", payload: { nodeType: "knob", parentId: "knob-1" } });
      const values = sent.slice(1, -1).map((e) => (e.payload as { val: number }).val);
      expect(values.length).toBeGreaterThan(1);
      expect(sent.slice(1, -1).every((e) => e.eventId === "REACT_PARAM_CHANGED")).toBe(true);
      expect(values.at(-1)).toBeCloseTo(0.7, 6);
    });
    // The press turned the knob and did not move the node.
    expect(await nodeBox("knob-1")).toEqual(before);
    expect(await page.evaluate(() => window.__juceDouble.events("NODE_POSITION_CHANGED"))).toEqual([]);
  });

  it("opens the rate grid and the automation menu over everything, inside the window", async () => {
    await openNodes();
    await page.locator('[data-row-id="LFO1-1-1"] .dropdown-button').click();
    const grid = page.locator(".dropdown-menu.rate-dropdown-grid");
    await eventually(async () => {
      const gridBox = (await grid.boundingBox())!;
      expect(Math.round(gridBox.width)).toBe(210);
      expect(gridBox.y).toBeGreaterThan(0);
    });
    await shot(page, "rate-menu", "body");
    await grid.locator(".dropdown-item", { hasText: "1/8T" }).click();
    await expect.poll(() => session.events("LFO_PROP_CHANGED")).toEqual([{ nodeId: "lfo-1", prop: "rate", val: "1/8T" }]);

    await page.locator('.react-flow__node[data-id="macro-1"] .automation-mode').click();
    const menu = page.locator(".automation-menu");
    await expect.poll(() => menu.locator(".automation-menu-item").allTextContents()).toEqual([
      "Trim/Read", "Read", "Touch", "Latch", "Latch Preview", "Write", "Clear Automation",
    ]);
    await shot(page, "automation-menu", "body");
    await page.mouse.click(700, 650);
    await expect.poll(() => menu.count()).toBe(0);
  });

  it("selects a row's nodes on the canvas when the row is pressed", async () => {
    await openNodes();
    await page.locator('[data-row-id="Macro1-0-0"] .modtable-toggle').first().click();
    await expect
      .poll(() => page.evaluate(() => [...document.querySelectorAll(".react-flow__node.selected")].map((n) => n.getAttribute("data-id")).sort()))
      .toEqual(["control-1", "knob-1", "macro-1"]);
    await expect.poll(() => page.locator('[data-row-id="Macro1-0-0"].highlighted').count()).toBe(1);
  });
});

describe("value fields in Chromium", () => {
  // Events a value field or the typed depth sends.
  const typedEvents = () =>
    page.evaluate(() => window.__juceDouble.sent.filter((e) => ["KNOB_VALUE_TEXT_INPUT", "CONTROL_MOD_DEPTH_CHANGED"].includes(e.eventId)));
  const inNode = (id: string, selector: string) => page.locator(`.react-flow__node[data-id="${id}"] ${selector}`);

  // Opens a field, then leaves it by Enter or by a click on the empty canvas.
  async function openAndLeave(id: string, shown: string, input: string, how: "Enter" | "click", typed?: string): Promise<string> {
    const opener = inNode(id, shown);
    if (shown === ".control-depth-value") await opener.dblclick();
    else await opener.click();
    const field: Locator = inNode(id, input);
    await field.waitFor();
    const opened = await field.inputValue();
    if (typed !== undefined) await field.fill(typed);
    if (how === "Enter") await field.press("Enter");
    else await page.mouse.click(10, 700);
    await field.waitFor({ state: "detached" });
    return opened;
  }

  it("send nothing when left with the text they opened with, by Enter or by a click elsewhere; a changed text is sent", async () => {
    await openNodes();
    const opened: string[] = [];
    for (const how of ["Enter", "click"] as const) {
      opened.push(await openAndLeave("macro-1", ".node-value", ".node-value-input", how));
      opened.push(await openAndLeave("control-1", ".control-depth-value", ".control-depth-input", how));
      // The knob at each decimals setting: 1, 2, then 0 (its text rounded).
      for (let setting = 0; setting < 3; setting++) {
        opened.push(await openAndLeave("knob-1", ".node-value", ".node-value-input", how));
        await inNode("knob-1", ".knob-decimals").click();
      }
    }
    expect(opened.slice(0, 5)).toEqual(["0.40", "-35", "1234.5 Hz", "1234.56 Hz", "1235 Hz"]);
    expect(await typedEvents()).toEqual([]);

    // Text typed and typed back is the text it opened with, too.
    await openAndLeave("knob-1", ".node-value", ".node-value-input", "click", " 1234.5 Hz ");
    expect(await typedEvents()).toEqual([]);

    await openAndLeave("knob-1", ".node-value", ".node-value-input", "click", "1234 Hz");
    await openAndLeave("macro-1", ".node-value", ".node-value-input", "Enter", "0.5");
    await openAndLeave("control-1", ".control-depth-value", ".control-depth-input", "click", "-9,5");
    await eventually(async () =>
      expect(await typedEvents()).toEqual([
        { eventId: "KNOB_VALUE_TEXT_INPUT", payload: { parentId: "knob-1", rawText: "1234 Hz", nodeType: "knob" } },
        { eventId: "KNOB_VALUE_TEXT_INPUT", payload: { parentId: "macro-1", rawText: "0.5", nodeType: "macro" } },
        { eventId: "CONTROL_MOD_DEPTH_CHANGED", payload: { id: "control-1", modDepth: -0.095 } },
      ]),
    );
  });
});

describe("long names in Chromium", () => {
  // A name of `length` capital letters, the widest drawn first.
  const longName = (length: number) => Array.from({ length }, (_, i) => "WMABCDEFGHIJKLNOPQRSTUVXYZ"[i % 26]).join("");
  // Each named kind, with the element that draws its name.
  const LABELS = [
    ["macro-1", ".node-label"],
    ["knob-1", ".node-label"],
    ["lfo-1", ".lfo-label"],
    ["env-1", ".lfo-label"],
    ["comment-1", ".comment-title"],
  ] as const;
  const named = (label: string) =>
    canvasDocument([
      node("macro-1", "macro", 0, 0, { data: { label, value: 0.4, midiCC: 74 } }),
      node("knob-1", "knob", 200, 0, { data: { label, value: 0.3, displayValue: "0.30" } }),
      node("control-1", "control", 400, 0, { data: { label } }),
      comment("comment-1", 600, 0, 400, 200, { data: { label } }),
      node("lfo-1", "lfoDrawer", 0, 200, { data: { label, mode: "FREE", anchors } }),
      node("lfo-2", "lfoDrawer", 0, 600, { id: "env-1", data: { label, nodeMode: "ENV", anchors } }),
    ]);
  type Box = { x: number; y: number; width: number; height: number };
  const inside = (inner: Box, outer: Box) =>
    inner.x >= outer.x - 0.5 &&
    inner.y >= outer.y - 0.5 &&
    inner.x + inner.width <= outer.x + outer.width + 0.5 &&
    inner.y + inner.height <= outer.y + outer.height + 0.5;
  const overlaps = (a: Box, b: Box) => Math.min(a.x + a.width, b.x + b.width) > Math.max(a.x, b.x) && Math.min(a.y + a.height, b.y + b.height) > Math.max(a.y, b.y);

  it("keeps each node's name inside its node, clear of its buttons and handles, with the whole name in its tooltip", async () => {
    page = await session.open();
    await page.setViewportSize({ width: 1600, height: 1100 });
    await page.locator(".react-flow__pane").waitFor();
    for (const length of [33, 62, 346]) {
      const name = longName(length);
      await page.evaluate((d) => window.__juceDouble.loadState(d), named(name));
      await page.locator('.react-flow__node[data-id="env-1"] .lfo-label').waitFor();
      await expect.poll(() => page.locator(".node-label", { hasText: name }).count()).toBe(2);
      await settled(page, ".slot-sidebar");

      for (const [id, selector] of LABELS) {
        const found = await page.locator(`.react-flow__node[data-id="${id}"]`).evaluate((element, sel) => {
          const rect = (e: Element) => {
            const r = e.getBoundingClientRect();
            return { x: r.x, y: r.y, width: r.width, height: r.height };
          };
          const label = element.querySelector(sel) as HTMLElement;
          const controls = [...element.querySelectorAll("button, .react-flow__handle")].filter((e) => !label.contains(e)).map(rect);
          return {
            node: rect(element),
            label: rect(label),
            controls,
            cut: label.scrollWidth > label.clientWidth,
            tooltip: label.title,
          };
        }, selector);
        const what = `${id}, ${length} letters`;
        expect(inside(found.label, found.node), `${what}: ${JSON.stringify(found)}`).toBe(true);
        expect(found.controls.filter((c) => overlaps(c, found.label)), what).toEqual([]);
        expect(found.cut, what).toBe(true);
        expect(found.tooltip, what).toContain(name);
      }
      // A link node shows no name at all, and keeps its size.
      const link = page.locator('.react-flow__node[data-id="control-1"]');
      await expect.poll(() => link.textContent()).not.toContain(name.slice(0, 8));
      const box = (await link.boundingBox())!;
      expect([Math.round(box.width), Math.round(box.height)]).toEqual([176, 176]);
      await shot(page, `long-names-${length}`, ".react-flow");
    }
  });
});
