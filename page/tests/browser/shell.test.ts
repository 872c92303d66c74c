import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { pageSession } from "./staticPage";
import { FACTORY_THEMES } from "../../library/themes/factoryThemes";
import { shot } from "../support/shots";
import { DESIGNED_LOGOS, logoPlacement, topBarLayout } from "./topBar";

// The built page with the bridge double in place of the native side.

const session = pageSession();
let page: Page;
let requests: string[];

async function openShell(): Promise<Page> {
  requests = [];
  page = await session.open({ beforeLoad: (tab) => tab.on("request", (request) => void requests.push(request.url())) });
  return page;
}

const names = session.names;
const events = session.events;

function sendThemes(list: unknown) {
  return page.evaluate((themes) => {
    const double = window.__juceDouble;
    double.run(`window.dispatchEvent(new CustomEvent('themesLoaded', { detail: '${double.base64Json(themes)}' }));`);
  }, list);
}

const flowNode = (id: string, type: string, x: number, y: number, theme: string, data: object = {}) => ({
  id,
  type,
  position: { x, y },
  style: { "--node-theme": theme },
  data: { label: id, theme, ...data },
  className: `theme-${theme}`,
});

const DOCUMENT = {
  nodes: [
    flowNode("macro-1", "macro", 100, 100, "cyberpunk", { label: "Sweep" }),
    flowNode("knob-1", "knob", 420, 100, "ruby", { label: "Cutoff" }),
  ],
  edges: [],
  modTableRows: [],
  theme: "cyberpunk",
  selectedSlotId: "",
  showModTable: false,
  showSlotTable: true,
  showInfoMode: false,
  edgesOnTop: false,
};
const EDGES = [
  {
    id: "edge-macro-1-knob-1",
    source: "macro-1",
    sourceHandle: null,
    target: "knob-1",
    targetHandle: null,
    style: { stroke: "#ff0055", strokeWidth: 2 },
  },
];

function css(selector: string, property: string) {
  return page.evaluate(
    ([s, p]) => {
      const element = document.querySelector(s)!;
      return p.startsWith("--") ? getComputedStyle(element).getPropertyValue(p).trim() : getComputedStyle(element)[p as "color"];
    },
    [selector, property] as const,
  );
}

describe("the editor page in Chromium", () => {
  it("shows its shell and goes through the start-up handshake in order", async () => {
    await openShell();
    for (const text of ["SETTINGS", "Patches", "Select Theme", "ABOUT"])
      await expect.poll(() => page.getByText(text, { exact: true }).isVisible()).toBe(true);
    const logos = await page.evaluate(() => [...document.querySelectorAll(".top-bar img")].map((i) => (i as HTMLImageElement).naturalWidth));
    expect(logos).toEqual([1500, 205]);
    await page.waitForFunction(() => window.__juceDouble.names().length >= 3);
    await expect.poll(() => names()).toEqual(["REACT_READY", "GET_GLOBAL_SETTINGS", "GET_ALL_THEMES"]);

    await sendThemes(FACTORY_THEMES);
    await page.waitForFunction(() => window.__juceDouble.events("INIT_FACTORY_THEMES").length === 1);
    // The page has taken the second list once it announced it ("themesUpdated")
    // and drew a frame after that: a second init would have gone out by then.
    const taken = page.evaluate(
      () =>
        new Promise<void>((resolve) =>
          window.addEventListener("themesUpdated", () => requestAnimationFrame(() => requestAnimationFrame(() => resolve())), { once: true }),
        ),
    );
    await sendThemes(FACTORY_THEMES.map((t) => ({ ...t, factory: true })));
    await taken;
    const init = (await events("INIT_FACTORY_THEMES")) as { id: string; factory: boolean }[][];
    expect(init).toHaveLength(1);
    expect(init[0].map((t) => [t.id, t.factory])).toEqual(FACTORY_THEMES.map((t) => [t.id, true]));
    expect(await names()).toHaveLength(4);
  });

  it("lays the top bar out in one row with the logos as designed from 880 px up, and wraps it onto more rows below", async () => {
    await openShell();
    await page.evaluate((d) => window.__juceDouble.loadState(d), DOCUMENT);
    await page.locator(".theme-menu-label", { hasText: "Cyberpunk" }).waitFor();
    for (const [width, height] of [
      [1920, 1080],
      [1300, 747],
      [1024, 640],
      [880, 600],
      [870, 600],
      [480, 400],
    ]) {
      await page.setViewportSize({ width, height });
      await shot(page, `top-bar-${width}`, ".top-bar");
      const { bar, canvasTop, items } = await topBarLayout(page);
      const at = (name: string) => `${name} at ${width} px`;
      const oneRow = width >= 880;
      expect(items.map((i) => i.name)).toEqual(expect.arrayContaining(["about-button", "maker-logo", "product-logo"]));
      expect(bar.right).toBe(width);
      expect(canvasTop).toBe(bar.bottom);
      // In one row the maker logo lies under the product name and reaches past the bar's lower edge, by design.
      const laidOut = items.filter((i) => !(oneRow && i.name === "maker-logo"));
      for (const item of laidOut) {
        expect(item.left, at(item.name)).toBeGreaterThanOrEqual(bar.left + 20);
        expect(item.right, at(item.name)).toBeLessThanOrEqual(bar.right - 20);
        expect(item.top, at(item.name)).toBeGreaterThanOrEqual(bar.top);
        expect(item.bottom, at(item.name)).toBeLessThanOrEqual(bar.bottom);
      }
      for (const [i, a] of laidOut.entries())
        for (const b of laidOut.slice(i + 1)) {
          const overlap = Math.min(a.right, b.right) > Math.max(a.left, b.left) && Math.min(a.bottom, b.bottom) > Math.max(a.top, b.top);
          expect(overlap, at(`${a.name} over ${b.name}`)).toBe(false);
        }
      // Items of one row share their middle.
      const middles = laidOut.map((i) => (i.top + i.bottom) / 2).sort((a, b) => a - b);
      const rows = middles.filter((m, i) => i === 0 || m - middles[i - 1] > 10).length;
      if (oneRow) {
        expect([rows, bar.bottom - bar.top], at("the bar")).toEqual([1, 50]);
        expect(logoPlacement(items), at("the logos")).toEqual(DESIGNED_LOGOS);
      } else {
        expect(rows, at("the bar")).toBeGreaterThan(1);
        expect(logoPlacement(items).makerHeight, at("the maker logo")).toBe(36);
      }
    }
  });

  it("shows a document from the native side and restyles itself when the theme changes", async () => {
    await openShell();
    await sendThemes(FACTORY_THEMES);
    await page.evaluate(
      ([document, edges]) => {
        const double = window.__juceDouble;
        // As the native side answers: the document, then its edges.
        double.listen((event) => {
          if (event.eventId === "THEME_CHANGED") {
            double.loadState({ ...document, theme: (event.payload as { theme: string }).theme });
            setTimeout(() => double.callWindowFunction("refreshEdges", JSON.stringify(edges)), 100);
          }
        });
        double.loadState(document);
        setTimeout(() => double.callWindowFunction("refreshEdges", JSON.stringify(edges)), 100);
      },
      [DOCUMENT, EDGES] as const,
    );
    await page.locator('.react-flow__node[data-id="knob-1"]').waitFor();
    await page.locator(".react-flow__edge-path").waitFor({ state: "attached" });
    await expect.poll(() => page.locator(".react-flow__node").count()).toBe(2);
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe("cyberpunk");
    await expect.poll(() => css("body", "backgroundColor")).toBe("rgb(8, 8, 8)");
    await expect.poll(() => css(".react-flow", "backgroundColor")).toBe("rgb(8, 8, 8)");
    await expect.poll(() => css('.react-flow__node[data-id="knob-1"]', "borderTopColor")).toBe("rgb(198, 25, 64)");
    await expect.poll(() => css('.react-flow__node[data-id="macro-1"]', "borderTopColor")).toBe("rgb(0, 240, 255)");
    await expect.poll(() => page.locator(".theme-menu-label").textContent()).toBe("Cyberpunk");

    const shots = process.env.FERRULO_SCREENSHOT_DIR;
    if (shots) await page.screenshot({ path: `${shots}/shell-cyberpunk.png` });

    await page.locator(".theme-menu-button").click();
    await page.locator(".theme-menu-row", { hasText: "Forest" }).click();
    await page.waitForFunction(() => document.documentElement.dataset.theme === "forest");
    await expect.poll(() => events("THEME_CHANGED")).toEqual([{ theme: "forest" }]);
    await expect.poll(() => css("body", "backgroundColor")).toBe("rgb(10, 18, 8)");
    await expect.poll(() => css(".react-flow", "backgroundColor")).toBe("rgb(10, 18, 8)");
    await expect.poll(() => css(".top-bar", "--panel-bg")).toBe(FACTORY_THEMES.find((t) => t.id === "forest")!.variables["--panel-bg"]);
    await expect.poll(() => css('.react-flow__node[data-id="knob-1"]', "borderTopColor")).toBe("rgb(198, 25, 64)");
    await expect.poll(() => page.locator(".theme-menu-label").textContent()).toBe("Forest");
    await page.locator(".react-flow__edge-path").waitFor({ state: "attached" });

    if (shots) await page.screenshot({ path: `${shots}/shell-forest.png` });
    await page.getByText("SETTINGS", { exact: true }).click();
    await page.locator(".settings-box").waitFor();
    if (shots) await page.screenshot({ path: `${shots}/shell-settings.png` });
  });

  it("keeps hostile theme files out of the style sheet and the network, and the other themes working", async () => {
    await openShell();
    const hostile = [
      { id: 'x"], html { display: none } [a="', label: "Hostile", color: "#f00", variables: { "--bg-app": "#ff0000" } },
      { id: "broken", label: "Broken", color: "#f00" },
      {
        id: "ocean",
        label: "Ocean",
        color: "#00bcd4",
        variables: {
          "--bg-app": "#081214",
          "--panel-bg": "red; } html { display: none } x {",
          "--node-bg-start": "url(http://tracker.example/a.png)",
          "--node-bg-end": 'image-set("http://tracker.example/b.png" 1x)',
        },
      },
    ];
    await sendThemes(hostile);
    await page.evaluate((document) => window.__juceDouble.loadState({ ...document, theme: "ocean" }), DOCUMENT);
    await page.locator('.react-flow__node[data-id="knob-1"]').waitFor();

    const sheet = () =>
      page.evaluate(() => {
        const style = document.getElementById("dynamic-themes") as HTMLStyleElement | null;
        return [...(style?.sheet?.cssRules ?? [])].map((rule) => (rule as CSSStyleRule).selectorText);
      });
    await expect.poll(sheet).toHaveLength(2);
    await expect.poll(() => css("body", "backgroundColor")).toBe("rgb(8, 18, 20)");
    // The ocean theme is applied: what its hostile values would have done has happened by now.
    expect(await css("html", "display")).toBe("block");
    expect(await css(".top-bar", "backgroundColor")).toBe("rgb(26, 26, 26)");
    expect(requests.filter((url) => url.includes("tracker"))).toEqual([]);
  });
});
