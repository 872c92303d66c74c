import { beforeEach, describe, expect, it, vi } from "vitest";
import { base64Json, installJuceDouble } from "../../tests/support/juceDouble";
import type { ThemeRecord } from "./factoryThemes";

type Manager = typeof import("./themeManager");
let manager: Manager;

// Each test starts with the module state of a fresh page.
beforeEach(async () => {
  vi.resetModules();
  vi.restoreAllMocks();
  document.getElementById("dynamic-themes")?.remove();
  manager = await import("./themeManager");
});

const record = (id: string, variables: Record<string, unknown> | undefined, extra: object = {}) =>
  ({ id, label: id.toUpperCase(), color: `#${id.length}${id.length}${id.length}`, variables, ...extra }) as ThemeRecord;

const STRUCTURAL_LINES = [
  "  --node-border-width: 3px;",
  "  --node-border-style: solid;",
  "  --node-bg-image: linear-gradient(145deg, var(--node-bg-start), var(--node-bg-end));",
  "  --node-bg-origin: padding-box;",
  "  --node-bg-clip: border-box;",
  "  --node-shadow-extra: 0 0 0 transparent;",
  "  --node-shadow-inset: inset 0 0 0 transparent;",
  "  --node-sel-border-style: solid;",
  "  --node-sel-bg-image: linear-gradient(145deg, var(--node-bg-start), var(--node-bg-end));",
  "  --node-sel-bg-origin: padding-box;",
  "  --node-sel-bg-clip: border-box;",
  "  --node-sel-shadow-extra: 0 0 0 transparent;",
  "  --node-sel-shadow-inset: inset 0 0 0 transparent;",
].join("\n");

function styleText(): string | null {
  return document.getElementById("dynamic-themes")?.textContent ?? null;
}

describe("the theme style sheet", () => {
  it("writes one rule per theme: its three selectors, the structural defaults, then its variables in order", () => {
    manager.receiveThemes(
      base64Json([
        record("ruby", { "--bg-app": "#000000", "--node-border-width": "1px", "--node-shadow-glow": "rgba(198, 25, 64, 0.2)" }),
        record("mine", {}),
      ]),
    );
    expect(styleText()).toBe(
      `[data-theme="ruby"], .react-flow__node.theme-ruby, .react-flow__node[style*="--node-theme: ruby"] {\n` +
        `${STRUCTURAL_LINES}\n` +
        `  --bg-app: #000000;\n  --node-border-width: 1px;\n  --node-shadow-glow: rgba(198, 25, 64, 0.2);\n}` +
        `\n\n` +
        `[data-theme="mine"], .react-flow__node.theme-mine, .react-flow__node[style*="--node-theme: mine"] {\n` +
        `${STRUCTURAL_LINES}\n}`,
    );
    expect(document.head.querySelectorAll("style#dynamic-themes")).toHaveLength(1);
  });

  it("replaces its text with every list", () => {
    manager.receiveThemes(base64Json([record("ruby", {})]));
    manager.receiveThemes(base64Json([record("ocean", {})]));
    expect(styleText()).toContain("theme-ocean");
    expect(styleText()).not.toContain("ruby");
    expect(document.head.querySelectorAll("style#dynamic-themes")).toHaveLength(1);
  });

  const hostileIds = [
    'x"] , body { background: red } [a="',
    "a{}b",
    "1st",
    "-",
    "theme name with spaces",
    "x\\\"; } html { display: none; }",
    "</style><script>alert(1)</script>",
  ];

  it.each(hostileIds)("escapes the id %j so that it stays inside its selectors", (id) => {
    const css = manager.themeCss([record(id, { "--bg-app": "#111111" })]);
    const unescaped = css.replace(/\\[0-9a-fA-F]{1,6} ?|\\./g, "");
    expect(unescaped.match(/[{}]/g)).toEqual(["{", "}"]);
    expect(unescaped.match(/"/g)).toHaveLength(4);
    expect(unescaped).not.toContain("<");
    expect(css.split("\n").at(-2)).toBe("  --bg-app: #111111;");
  });

  const hostileVariables: [string, unknown][] = [
    ["--a", "red; } body { display: none"],
    ["--b", "url(http://tracker.example/p.png)"],
    ["--c", "URL(x)"],
    ["--d", "\\75 rl(x)"],
    ["--e", 'image-set("http://tracker.example/p.png" 1x)'],
    ["--f", "red /* the rest is gone"],
    ["--g", "</style><script>alert(1)</script>"],
    ["--h", "{"],
    ["--i", 5],
    ["color", "red"],
    ["--j; color: red", "red"],
    ["--k}", "red"],
  ];

  it.each(hostileVariables)("leaves out %j: %j", (name, value) => {
    const css = manager.themeCss([record("ocean", { "--safe-before": "#010101", [name]: value, "--safe-after": "#020202" })]);
    expect(css.endsWith(`${STRUCTURAL_LINES}\n  --safe-before: #010101;\n  --safe-after: #020202;\n}`)).toBe(true);
  });

  it("keeps ordinary theme values", () => {
    const values = ["#00f0ff", "rgba(0, 240, 255, 0.2)", "linear-gradient(145deg, var(--node-bg-start), #000)", "3px", "inset 0 0 0 transparent"];
    expect(values.every((value) => manager.isSafeVariable("--x", value))).toBe(true);
  });
});

describe("receiving a theme list", () => {
  it("skips a record without variables, and still styles the others and tells everyone", () => {
    const listener = vi.fn();
    const updated = vi.fn();
    manager.subscribeToThemes(listener);
    window.addEventListener("themesUpdated", updated);
    manager.receiveThemes(base64Json([record("broken", undefined), record("ocean", { "--bg-app": "#081214" }), 7, { label: "no id" }]));
    window.removeEventListener("themesUpdated", updated);

    expect(styleText()).toContain("theme-ocean");
    expect(styleText()).not.toContain("broken");
    expect(manager.isLoadingThemes()).toBe(false);
    expect(manager.getThemes().map((t) => t.id)).toEqual(["broken", "ocean"]);
    expect(listener).toHaveBeenCalledOnce();
    expect((updated.mock.calls[0][0] as CustomEvent).detail.map((t: ThemeRecord) => t.id)).toEqual(["broken", "ocean"]);
  });

  it.each([
    ["Base64 that does not decode", "***"],
    ["JSON that is not a list", base64Json({ id: "ocean" })],
    ["text that is not JSON", btoa("[{")],
  ])("logs %s and keeps what it had", (_, detail) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const listener = vi.fn();
    manager.subscribeToThemes(listener);
    manager.receiveThemes(detail);
    expect(error).toHaveBeenCalledOnce();
    expect(error.mock.calls[0][0]).toBe("[useThemeManager] Failed to decode themes:");
    expect(manager.isLoadingThemes()).toBe(true);
    expect(listener).not.toHaveBeenCalled();
    expect(styleText()).toBeNull();
  });

  it("ignores a detail that is not text", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    manager.receiveThemes([record("ocean", {})]);
    expect(manager.isLoadingThemes()).toBe(true);
    expect(error).not.toHaveBeenCalled();
  });

  it("notifies again for the same list, leaving the sheet as it was", () => {
    const listener = vi.fn();
    manager.subscribeToThemes(listener);
    const list = base64Json([record("ocean", { "--bg-app": "#081214" })]);
    manager.receiveThemes(list);
    const first = styleText();
    manager.receiveThemes(list);
    expect(styleText()).toBe(first);
    expect(listener).toHaveBeenCalledTimes(2);
  });
});

describe("lookups", () => {
  it("offer the factory order with its fallback colours before any list", () => {
    expect(manager.getAvailableThemes()).toEqual(manager.FACTORY_THEME_ORDER);
    expect(manager.getThemeColor("ruby")).toBe("#E53935");
    expect(manager.getThemeLabel("rosy-glow")).toBe("Rosy Glow");
  });

  it("sort the list in factory order, other themes after it as received", () => {
    manager.receiveThemes(
      base64Json([record("zeta", {}), record("ocean", {}), record("mine", {}), record("ruby", {}, { color: "#a61735" })]),
    );
    expect(manager.getAvailableThemes().map((t) => t.id)).toEqual(["ruby", "ocean", "zeta", "mine"]);
    expect(manager.getThemeColor("ruby")).toBe("#a61735");
    expect(manager.getThemeColor("mine")).toBe("#444");
  });

  it("fall back from the record to the factory order to a grey dot and the id", () => {
    manager.receiveThemes(base64Json([record("ocean", {}, { color: 12, label: { text: "x" } })]));
    expect(manager.getThemeColor("ocean")).toBe("#00bcd4");
    expect(manager.getThemeLabel("ocean")).toBe("Ocean");
    expect(manager.getThemeColor("nowhere")).toBe("#888");
    expect(manager.getThemeLabel("nowhere")).toBe("nowhere");
    expect(manager.getAvailableThemes()).toEqual([{ id: "ocean", label: "Ocean", color: "#00bcd4" }]);
  });
});

it("hands over factory records as copies marked as factory themes", () => {
  const juce = installJuceDouble();
  const records = [record("ruby", { "--bg-app": "#000000" }), record("ocean", {}, { factory: false })];
  manager.initFactoryThemes(records);
  expect(juce.events("INIT_FACTORY_THEMES")).toEqual([records.map((r) => ({ ...r, factory: true }))]);
  expect(records[0]).not.toHaveProperty("factory");
});
