import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  createEditHoldBack,
  isSimpleColor,
  livePreviewCss,
  prettyVarName,
  themeIdFromName,
  toHex,
} from "./themeEditorRules";

describe("colour texts", () => {
  it.each([
    ["#abc", "#aabbcc"],
    ["  #F0a  ", "#FF00aa"],
    ["#00f0ff", "#00f0ff"],
    ["#00f0ffcc", "#00f0ff"],
    ["rgba(0, 240, 255, .2)", "#00f0ff"],
    ["rgb(255,68,68)", "#ff4444"],
    ["rgb(10 20 30 / 50%)", "#0a141e"],
    ["rgb(300, -4, 12.6)", "#ff000d"],
    ["linear-gradient(145deg, #111, #222)", "#888888"],
    ["transparent", "#888888"],
    ["", "#888888"],
  ])("toHex(%j) is %j", (value, hex) => {
    expect(toHex(value)).toBe(hex);
  });

  it.each([
    ["#333", true],
    [" rgba(0,0,0,.5)", true],
    ["rgb(1,2,3)", true],
    ["3px", false],
    ["inset 0 0 0 transparent", false],
    ["red", false],
  ])("isSimpleColor(%j) is %s", (value, simple) => {
    expect(isSimpleColor(value)).toBe(simple);
  });

  it("names variables for people", () => {
    expect(prettyVarName("--node-bg-start")).toBe("Node Bg Start");
    expect(prettyVarName("--btn-danger-hover-text")).toBe("Btn Danger Hover Text");
    expect(prettyVarName("--knob-bg-360")).toBe("Knob Bg 360");
    expect(prettyVarName("color")).toBe("Color");
  });
});

describe("the id a new theme's name gives", () => {
  it.each([
    ["My Dark Theme 2!", "my-dark-theme-2"],
    ["Neon   Nights\t3", "neon-nights-3"],
    ["Café Noir", "caf-noir"],
    ["ocean_blue", "oceanblue"],
    ["!!!", ""],
  ])("%j → %j", (name, id) => {
    expect(themeIdFromName(name)).toBe(id);
  });
});

describe("the live preview's rule", () => {
  it("puts an edited variable in the default's place and the others after the defaults", () => {
    const css = livePreviewCss("ocean", { "--bg-app": "#001122", "--node-border-width": "1px" });
    expect(css.split("\n")[0]).toBe(
      '[data-theme="ocean"], .react-flow__node.theme-ocean, .react-flow__node[style*="--node-theme: ocean"] {',
    );
    const lines = css.split("\n").slice(1, -1);
    expect(lines[0]).toBe("  --node-border-width: 1px;");
    expect(lines[1]).toBe("  --node-border-style: solid;");
    expect(lines.at(-1)).toBe("  --bg-app: #001122;");
    expect(lines).toHaveLength(14);
  });

  it("leaves out what could break out of the rule, as the theme manager does", () => {
    const css = livePreviewCss('x"] {} body {', { "--bg-app": "red; } body { display: none", "--text-main": "#fff" });
    expect(css).not.toContain("display: none");
    expect(css).toContain("  --text-main: #fff;");
    // One rule: every brace but its own is escaped.
    expect(css.match(/(?<!\\)[{}]/g)).toEqual(["{", "}"]);
  });
});

describe("holding edits back", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("sends a key once, 300 ms after its last edit, and each key on its own", () => {
    const sent: string[] = [];
    const holdBack = createEditHoldBack<string>(300, (key) => void sent.push(key));
    holdBack.edit("--a");
    vi.advanceTimersByTime(200);
    holdBack.edit("--a");
    vi.advanceTimersByTime(200);
    holdBack.edit("--a");
    holdBack.edit("--b");
    vi.advanceTimersByTime(299);
    expect(sent).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(sent).toEqual(["--a", "--b"]);
    vi.advanceTimersByTime(1000);
    expect(sent).toHaveLength(2);
  });

  it("flushes held keys one awaited send after the other, in the order first held, and nothing later", async () => {
    const log: string[] = [];
    const holdBack = createEditHoldBack<string>(300, async (key) => {
      log.push("start " + key);
      await Promise.resolve();
      log.push("end " + key);
    });
    holdBack.edit("--b");
    holdBack.edit("__color");
    holdBack.edit("--b");
    await holdBack.flush();
    expect(log).toEqual(["start --b", "end --b", "start __color", "end __color"]);
    expect(holdBack.pending()).toEqual([]);
    vi.advanceTimersByTime(1000);
    expect(log).toHaveLength(4);
  });

  it("keeps an edit made while a flush is sending", async () => {
    let release!: () => void;
    const sent: string[] = [];
    const holdBack = createEditHoldBack<string>(300, (key) => {
      sent.push(key);
      return key === "--a" ? new Promise<void>((resolve) => (release = resolve)) : undefined;
    });
    holdBack.edit("--a");
    const flushing = holdBack.flush();
    holdBack.edit("--c");
    release();
    await flushing;
    expect(holdBack.pending()).toEqual(["--c"]);
    vi.advanceTimersByTime(300);
    expect(sent).toEqual(["--a", "--c"]);
  });

  it("drops held edits on cancel", () => {
    const send = vi.fn();
    const holdBack = createEditHoldBack<string>(300, send);
    holdBack.edit("--a");
    holdBack.cancel();
    vi.advanceTimersByTime(1000);
    expect(send).not.toHaveBeenCalled();
  });
});
