import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { App, forwardSpace } from "./App";
import { initialAppState, useAppStore } from "../core/store/useAppStore";
import { installJuceDouble, type JuceDouble } from "../tests/support/juceDouble";
import { click, fire, native, render } from "../tests/support/render";

let juce: JuceDouble;

beforeEach(() => {
  juce = installJuceDouble();
  useAppStore.setState(initialAppState());
});

afterEach(() => {
  vi.restoreAllMocks();
});

const flowNode = (id: string, type = "macro") => ({ id, type, position: { x: 0, y: 0 }, data: { label: id } });
const canvasIds = (container: HTMLElement) =>
  [...container.querySelectorAll(".react-flow__node")].map((n) => n.getAttribute("data-id"));

describe("the canvas and the bridge", () => {
  it("shows a document's nodes, and of several before a render only the last", () => {
    const { container } = render(<App />);
    native(() => juce.loadState({ nodes: [flowNode("macro-1"), flowNode("knob-1", "knob")] }));
    expect(canvasIds(container)).toEqual(["macro-1", "knob-1"]);
    expect(Object.keys(useAppStore.getState().knobs)).toEqual(["knob-1"]);

    native(() => {
      juce.loadState({ nodes: [flowNode("macro-2")] });
      juce.loadState({ nodes: [flowNode("macro-3"), flowNode("macro-4")] });
    });
    expect(canvasIds(container)).toEqual(["macro-3", "macro-4"]);
  });

  // Edges are drawn only once nodes are measured, which the browser tests see.
  it("empties the canvas on a hand-off without a document and keeps the store", () => {
    const { container } = render(<App />);
    native(() => juce.loadState({ nodes: [flowNode("macro-1"), flowNode("macro-2")] }));
    const macros = useAppStore.getState().macros;
    native(() => juce.callWindowFunction("loadParsedState", JSON.stringify({ source: "parseReact" })));
    expect(canvasIds(container)).toEqual([]);
    expect(useAppStore.getState().macros).toBe(macros);
  });

  it("logs edges that are not a list, without throwing", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    render(<App />);
    expect(() => native(() => juce.callWindowFunction("refreshEdges", "{}"))).not.toThrow();
    expect(() => native(() => juce.callWindowFunction("refreshEdges", "[{"))).not.toThrow();
    expect(error.mock.calls.map((c) => c[0])).toEqual(["[GraphApp] Failed to refresh edges:", "[GraphApp] Failed to refresh edges:"]);
  });

  it("removes its window functions when the canvas goes", () => {
    const { unmount } = render(<App />);
    const names = ["loadParsedState", "refreshEdges", "handleNodeAdded", "handleReaperParamChangeBatch", "setRangeMinMax", "clearCanvas"] as const;
    expect(names.map((n) => typeof window[n])).toEqual(names.map(() => "function"));
    unmount();
    expect(names.map((n) => typeof window[n])).toEqual(names.map(() => "undefined"));
    expect(() => juce.loadState({ nodes: [] })).not.toThrow();
  });

  it("clears the canvas only through the native side", () => {
    const { container } = render(<App />);
    native(() => juce.loadState({ nodes: [flowNode("macro-1")] }));
    click(container.querySelector('[title="Clear Canvas"]'));
    click([...document.querySelectorAll(".dialog-button")].find((b) => b.textContent === "Cancel")!);
    expect(juce.events("CLEAR_CANVAS")).toEqual([]);

    click(container.querySelector('[title="Clear Canvas"]'));
    expect(document.body.textContent).toContain(
      "This will remove all nodes and connections from the graph. This action cannot be undone.",
    );
    click([...document.querySelectorAll(".dialog-button")].find((b) => b.textContent === "Clear All")!);
    expect(juce.events("CLEAR_CANVAS")).toEqual([{}]);
    expect(document.querySelector(".clear-dialog")).toBeNull();
    expect(canvasIds(container)).toEqual(["macro-1"]);
  });
});

describe("Space on Windows", () => {
  const windows = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/120.0";
  const linux = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/120.0";
  const input = document.createElement("input");
  const editable = document.createElement("div");
  editable.setAttribute("contenteditable", "true");
  const cases: [string, string, string, EventTarget, boolean][] = [
    ["forwarded from the page", windows, "Space", document.body, true],
    ["typed into an input", windows, "Space", input, false],
    ["typed into an editable element", windows, "Space", editable, false],
    ["another key", windows, "KeyA", document.body, false],
    ["elsewhere than Windows", linux, "Space", document.body, false],
  ];

  it.each(cases)("%s", (_, userAgent, code, target, forwarded) => {
    document.body.append(input, editable);
    const event = new KeyboardEvent("keydown", { code, bubbles: true, cancelable: true });
    Object.defineProperty(event, "target", { value: target });
    expect(forwardSpace(event, userAgent)).toBe(forwarded);
    expect(event.defaultPrevented).toBe(forwarded);
    expect(juce.events("FORWARD_KEY_TO_REAPER")).toEqual(forwarded ? [{ key: "Space" }] : []);
  });
});

describe("notices", () => {
  it("shows the unsaved notice on every report until dismissed", () => {
    render(<App />);
    expect(document.querySelector(".unsaved-overlay")).toBeNull();
    native(() => juce.dispatch("projectUnsaved"));
    expect(document.querySelector(".unsaved-title")?.textContent).toBe("Project Not Saved");
    click([...document.querySelectorAll("button")].find((b) => b.textContent === "Dismiss")!);
    expect(document.querySelector(".unsaved-overlay")).toBeNull();
    native(() => juce.loadState({ unsaved: true }));
    expect(document.querySelector(".unsaved-overlay")).not.toBeNull();
  });

  it("shows an update with its download link, which goes out through the native side", () => {
    render(<App />);
    native(() => juce.run("window.dispatchEvent(new CustomEvent('updateAvailable', { detail: { version: '1.1.0', url: 'https://example.com/get' } }))"));
    const banner = document.querySelector(".update-banner")!;
    expect(banner.textContent).toContain("Version 1.1.0 is available");
    click(banner.querySelector("a"));
    expect(juce.events("OPEN_URL")).toEqual([{ url: "https://example.com/get" }]);
    click(banner.querySelector(".update-close"));
    expect(document.querySelector(".update-banner")).toBeNull();

    native(() => juce.dispatch("updateAvailable", { version: "1.2.0" }));
    expect(document.querySelector(".update-banner a")).toBeNull();
  });
});

describe("the text menu", () => {
  function openOn(field: HTMLInputElement | HTMLTextAreaElement) {
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 40, clientY: 30 });
    fire(field, event);
    return event;
  }
  const item = (label: string) => [...document.querySelectorAll(".text-menu-item")].find((i) => i.textContent === label)!;

  it("replaces the browser's menu on text fields with cut, copy, paste and select all", async () => {
    const clipboard = { text: "", writeText: vi.fn(async (t: string) => void (clipboard.text = t)), readText: vi.fn(async () => clipboard.text) };
    Object.defineProperty(navigator, "clipboard", { value: clipboard, configurable: true });
    render(<App />);
    const field = document.createElement("input");
    field.value = "hello world";
    document.body.append(field);
    const seen: string[] = [];
    field.addEventListener("input", () => seen.push(`input:${field.value}`));
    field.addEventListener("change", () => seen.push(`change:${field.value}`));

    expect(openOn(field).defaultPrevented).toBe(true);
    expect([...document.querySelectorAll(".text-menu-item")].map((i) => i.textContent)).toEqual(["Cut", "Copy", "Paste", "Select All"]);
    field.setSelectionRange(0, 5);
    click(item("Cut"));
    await vi.waitFor(() => expect(field.value).toBe(" world"));
    expect(clipboard.text).toBe("hello");
    expect(document.querySelector(".text-menu")).toBeNull();

    openOn(field);
    field.setSelectionRange(6, 6);
    click(item("Paste"));
    await vi.waitFor(() => expect(field.value).toBe(" worldhello"));
    expect(field.selectionStart).toBe(11);
    expect(seen).toEqual(["input: world", "change: world", "input: worldhello", "change: worldhello"]);

    openOn(field);
    click(item("Select All"));
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, 11]);
  });

  it("opens nothing of its own elsewhere, where only Shift lets the browser's menu through", () => {
    render(<App />);
    const plain = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    fire(document.body, plain);
    expect(plain.defaultPrevented).toBe(true);
    const shifted = new MouseEvent("contextmenu", { bubbles: true, cancelable: true, shiftKey: true });
    fire(document.body, shifted);
    expect(shifted.defaultPrevented).toBe(false);
    expect(document.querySelector(".text-menu")).toBeNull();
  });
});
