import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { ControlPanel } from "./ControlPanel";
import { App } from "../App";
import { GlobalSettings } from "./GlobalSettings";
import { initialAppState, useAppStore, type AppState } from "../../core/store/useAppStore";
import { base64Json, installJuceDouble, type JuceDouble } from "../../tests/support/juceDouble";
import { click, key, native, render } from "../../tests/support/render";

let juce: JuceDouble;
const store = () => useAppStore.getState();
const byTitle = (title: string) => document.querySelector(`[title="${title}"]`);
const byText = (selector: string, text: string) =>
  [...document.querySelectorAll(selector)].find((element) => element.textContent === text) ?? null;

beforeEach(() => {
  juce = installJuceDouble();
  useAppStore.setState(initialAppState());
});

afterEach(() => {
  document.documentElement.removeAttribute("data-theme");
});

describe("the top bar's toggles", () => {
  const cases: [string, keyof AppState, string | null][] = [
    ["Toggle Slots Panel", "showSlotSidebar", "TOGGLE_SLOT_SIDEBAR"],
    ["Toggle Modulation Table", "showModTable", "TOGGLE_MOD_TABLE"],
    ["Toggle Edges On Top", "edgesOnTop", "TOGGLE_EDGES_ON_TOP"],
    ["Toggle AI Assistant", "showChat", null],
  ];

  it.each(cases)("%s flips %s and tells the native side: %s", (title, field, event) => {
    render(<ControlPanel />);
    const start = store()[field] as boolean;
    click(byTitle(title));
    click(byTitle(title));
    expect(store()[field]).toBe(start);
    expect(juce.sent).toEqual(event ? [{ eventId: event, payload: { visible: !start } }, { eventId: event, payload: { visible: start } }] : []);
  });

  it("lights a toggle while its panel is open", () => {
    render(<ControlPanel />);
    expect(byTitle("Toggle Slots Panel")!.classList.contains("active")).toBe(true);
    click(byTitle("Toggle Slots Panel"));
    expect(byTitle("Toggle Slots Panel")!.classList.contains("active")).toBe(false);
  });

  it("asks for a refresh, opens the patch browser to load, and opens the settings", () => {
    render(<ControlPanel />);
    click(byTitle("Refresh"));
    click(byTitle("Patch Browser (P)"));
    click(byText("button", "SETTINGS"));
    expect(juce.sent).toEqual([{ eventId: "REFRESH", payload: {} }]);
    expect(store()).toMatchObject({ showPatchBrowser: true, patchBrowserMode: "load", patchBrowserOrigin: null, showGlobalSettings: true });
  });
});

describe("undo and redo", () => {
  it("go out from the buttons", () => {
    render(<ControlPanel />);
    click(byTitle("Undo (Ctrl+Z)"));
    click(byTitle("Redo (Ctrl+Y)"));
    expect(juce.names()).toEqual(["REQUEST_UNDO", "REQUEST_REDO"]);
  });

  const input = document.createElement("input");
  const area = document.createElement("textarea");
  const cases: [string, KeyboardEventInit, EventTarget, string | null][] = [
    ["Ctrl+Z", { key: "z", ctrlKey: true }, window, "REQUEST_UNDO"],
    ["Meta+Z", { key: "z", metaKey: true }, window, "REQUEST_UNDO"],
    ["Ctrl+Y", { key: "y", ctrlKey: true }, window, "REQUEST_REDO"],
    ["Meta+Y", { key: "y", metaKey: true }, window, "REQUEST_REDO"],
    ["Ctrl+Shift+Z", { key: "Z", ctrlKey: true, shiftKey: true }, window, "REQUEST_REDO"],
    ["Z alone", { key: "z" }, window, null],
    ["Ctrl+Z in a text field", { key: "z", ctrlKey: true }, input, null],
    ["Ctrl+Y in a text area", { key: "y", ctrlKey: true }, area, null],
  ];

  it.each(cases)("%s", (_, init, target, event) => {
    render(<ControlPanel />);
    document.body.append(input, area);
    const pressed = key(init, target);
    expect(juce.names()).toEqual(event ? [event] : []);
    expect(pressed.defaultPrevented).toBe(event !== null);
  });
});

describe("the theme menu", () => {
  const label = () => document.querySelector(".theme-menu-label")!.textContent;
  const dot = () => (document.querySelector(".theme-menu-button .theme-dot") as HTMLElement).style.background;

  it("shows the theme the last document named, on the whole page, before any theme list", () => {
    render(<App />);
    expect(label()).toBe("Select Theme");
    native(() => juce.loadState({ theme: "ocean" }));
    expect(label()).toBe("Ocean");
    expect(dot()).toBe("rgb(0, 188, 212)");
    expect(document.documentElement.getAttribute("data-theme")).toBe("ocean");
  });

  it("offers the themes and sends the choice, waiting for the native side to apply it", () => {
    render(<ControlPanel />);
    native(() => juce.dispatch("themeLoaded", "ocean"));
    click(document.querySelector(".theme-menu-button"));
    const rows = [...document.querySelectorAll(".theme-menu-row")];
    expect(rows).toHaveLength(15);
    expect(document.querySelector(".theme-menu-row.current")!.textContent).toBe("Ocean");
    click(byText(".theme-menu-row", "Forest"));
    expect(juce.events("THEME_CHANGED")).toEqual([{ theme: "forest" }]);
    expect(document.querySelector(".theme-menu-list")).toBeNull();
    expect(label()).toBe("Ocean");

    click(document.querySelector(".theme-menu-button"));
    click(document.body);
    expect(document.querySelector(".theme-menu-list")).toBeNull();
  });

  it("re-reads the list when the themes change", () => {
    render(<ControlPanel />);
    native(() => juce.dispatch("themesUpdated", []));
    click(document.querySelector(".theme-menu-button"));
    expect(document.querySelectorAll(".theme-menu-row")).toHaveLength(15);
  });
});

describe("the ABOUT box", () => {
  it("names the product, maker and version, and opens its links through the native side", () => {
    render(<ControlPanel />);
    click(byText("button", "ABOUT"));
    const box = document.querySelector(".about-box")!;
    expect(box.querySelector(".about-name")!.textContent).toBe("Ferrulo");
    expect(box.querySelector(".about-maker")!.textContent).toBe("by Quorvel");
    expect(box.querySelector(".about-version")!.textContent).toMatch(/^v\d+\.\d+\.\d+$/);
    click(byText(".about-links a", "Tutorials"));
    expect(juce.events("OPEN_URL")).toHaveLength(1);
    click(document.querySelector(".modal-overlay"));
    expect(document.querySelector(".about-box")).toBeNull();
  });
});

describe("the settings dialog", () => {
  const row = (label: string) => document.querySelector(`[aria-label="${label}"]`) as HTMLElement;

  it("asks for the settings when it opens and shows what arrives", () => {
    render(<GlobalSettings />);
    expect(juce.sent).toEqual([]);
    native(() => store().setShowGlobalSettings(true));
    expect(juce.events("GET_GLOBAL_SETTINGS")).toEqual([{}]);
    expect(document.querySelector(".settings-list-title")!.textContent).toBe("GRID");
    expect(row("Small grid").getAttribute("aria-checked")).toBe("false");
    native(() => juce.dispatch("globalSettingsLoaded", base64Json({ smallGrid: true, tagCategory: "music" })));
    expect(row("Small grid").getAttribute("aria-checked")).toBe("true");
    expect(store().globalSettings).toEqual({ smallGrid: true, tagCategory: "music" });
  });

  it("switches a key the native side never sent on", () => {
    render(<GlobalSettings />);
    native(() => store().setShowGlobalSettings(true));
    click(row("Swap mouse buttons"));
    expect(juce.events("SET_GLOBAL_SETTING")).toEqual([{ key: "swapMouseButtons", value: true }]);
    expect(store().globalSettings.swapMouseButtons).toBe(true);
    click(row("Swap mouse buttons"));
    expect(juce.events("SET_GLOBAL_SETTING")).toEqual([
      { key: "swapMouseButtons", value: true },
      { key: "swapMouseButtons", value: false },
    ]);
  });

  it("drops settings that do not decode, without a word", () => {
    render(<GlobalSettings />);
    native(() => store().setGlobalSettings({ autoFlow: true }));
    native(() => juce.dispatch("globalSettingsLoaded", "###"));
    native(() => juce.dispatch("globalSettingsLoaded", base64Json([1, 2])));
    expect(store().globalSettings).toEqual({ autoFlow: true });
  });

  it("shows a category's keys and closes from the overlay or the close button", () => {
    render(<GlobalSettings />);
    native(() => store().setShowGlobalSettings(true));
    click(byText(".settings-category", "Modulation"));
    expect([...document.querySelectorAll(".settings-label")].map((l) => l.textContent)).toEqual(["Collapsed arcs"]);
    click(document.querySelector(".settings-box"));
    expect(store().showGlobalSettings).toBe(true);
    click(document.querySelector(".modal-overlay"));
    expect(store().showGlobalSettings).toBe(false);
    native(() => store().setShowGlobalSettings(true));
    expect(document.querySelector(".settings-list-title")!.textContent).toBe("GRID");
    click(byTitle("Close"));
    expect(document.querySelector(".settings-box")).toBeNull();
  });
});
