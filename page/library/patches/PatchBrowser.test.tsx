import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { PatchBrowser, type PatchBrowserProps } from "./PatchBrowser";
import type { PatchRecord } from "./patchRecords";
import { initialAppState, setPatchPreviewCapture, useAppStore } from "../../core/store/useAppStore";
import { installJuceDouble, type JuceDouble } from "../../tests/support/juceDouble";
import { click, fire, key, native, render } from "../../tests/support/render";

let juce: JuceDouble;

beforeEach(() => {
  juce = installJuceDouble();
  useAppStore.setState(initialAppState());
  setPatchPreviewCapture(null);
});

afterEach(() => {
  vi.useRealTimers();
});

const STORED: PatchRecord[] = [
  {
    id: "patch-a",
    name: "Wobble",
    category: "modulation",
    tags: ["bass", "edm"],
    author: "User",
    description: "Slow wobble",
    favorite: false,
    createdAt: 1,
    preview: "data:image/png;base64,iVBORw0KGgo=",
    data: '<Patch><PatchParams><Param Name="ReaEQ"/><Param Name="Vital"/></PatchParams></Patch>',
  },
  { id: "patch-b", name: "Gate", category: "utility", tags: ["rhythm"], author: "Factory", description: "", favorite: true, createdAt: 2 },
];

function browser(props: Partial<PatchBrowserProps> = {}) {
  const all: PatchBrowserProps = {
    isOpen: true,
    initialMode: "load",
    onClose: vi.fn(),
    onSelect: vi.fn(),
    getSelectedNodeIds: () => ["macro-1"],
    ...props,
  };
  const rendered = render(<PatchBrowser {...all} />);
  return { ...rendered, props: all, rerender: (next: Partial<PatchBrowserProps>) => act(() => rendered.root.render(<PatchBrowser {...all} {...next} />)) };
}

/** A picture the canvas is making, as it tells the store and the save dialog; finished by the test. */
function pictureBeingMade() {
  let finish: (image: string | null) => void = () => {};
  const picture = new Promise<string | null>((resolve) => (finish = resolve));
  const capture = {
    claimed: false,
    finish: (image: string | null) => {
      finish(image);
      setPatchPreviewCapture(null);
      useAppStore.setState({ patchPreviewPending: false });
    },
  };
  setPatchPreviewCapture({
    claim: () => {
      capture.claimed = true;
      return picture;
    },
  });
  useAppStore.setState({ patchPreviewImage: null, patchPreviewPending: true });
  return capture;
}

const library = (records: unknown) => native(() => juce.dispatch("patchesLoaded", juce.base64Json(records)));
const q = (selector: string) => document.querySelector(selector) as HTMLElement | null;
const all = (selector: string) => [...document.querySelectorAll(selector)] as HTMLElement[];
const byText = (selector: string, text: string) => all(selector).find((e) => e.textContent === text) ?? null;
const byTitle = (title: string) => q(`[title="${title}"]`);

function type(element: HTMLElement | null, value: string) {
  const field = element as HTMLInputElement;
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), "value")!.set!;
  act(() => {
    setter.call(field, value);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("the patch browser", () => {
  it("asks for the library and the selected tracks when it opens and every 500 ms while open", () => {
    vi.useFakeTimers();
    const { rerender } = browser({ isOpen: false });
    expect(juce.names()).toEqual([]);
    rerender({ isOpen: true });
    expect(juce.names()).toEqual(["GET_ALL_PATCHES", "GET_SELECTED_TRACKS"]);
    act(() => vi.advanceTimersByTime(1_000));
    expect(juce.names().filter((n) => n === "GET_SELECTED_TRACKS")).toHaveLength(3);
    rerender({ isOpen: false });
    act(() => vi.advanceTimersByTime(2_000));
    expect(juce.names()).toHaveLength(4);
  });

  it("shows a record's details, with the FX its knobs need and its picture", () => {
    browser();
    library(STORED);
    click(byText(".patch-row-name", "Wobble"));
    const details = q(".patch-details")!.textContent;
    for (const text of ["Slow wobble", "modulation", "ReaEQ", "Vital", "bass"]) expect(details).toContain(text);
    expect(q('img[alt="Patch preview"]')!.getAttribute("src")).toBe(STORED[0].preview);

    click(byText(".patch-row-name", "Gate"));
    expect(q(".patch-details")!.textContent).not.toContain("Required FX");
    expect(q('img[alt="Patch preview"]')).toBeNull();
  });

  it("says it is loading until the library comes, and that nothing is found only for a library that came empty", () => {
    const { rerender } = browser();
    const list = () => q(".patch-list")!.textContent;
    expect(list()).toBe("Loading patches...");
    library([]);
    expect(list()).toBe("No patches found");
    // A patch just saved: the save's answer lists it at once, the browser open or closed meanwhile.
    library([STORED[0]]);
    expect(all(".patch-row-name").map((e) => e.textContent)).toEqual(["Wobble"]);
    rerender({ isOpen: false });
    library(STORED);
    rerender({ isOpen: true });
    expect(all(".patch-row-name").map((e) => e.textContent)).toEqual(["Wobble", "Gate"]);
    // A malformed message is a list that came: empty.
    library("not base64 json");
    expect(list()).toBe("No patches found");
  });

  it("filters by category, tag bar, favourites and search, and says when nothing is left", () => {
    browser();
    library(STORED);
    const names = () => all(".patch-row-name").map((e) => e.textContent);
    click(byText(".tag-chip", "edm"));
    expect(names()).toEqual(["Wobble"]);
    click(byText(".patch-sidebar-row", "Utility"));
    expect(names()).toEqual(["Gate"]);
    expect(all(".patch-tag-bar .tag-chip").map((e) => e.textContent)).toEqual(["rhythm"]);
    click(byText(".patch-sidebar-row", "All Patches"));
    click(byText(".patch-sidebar-row", "Favorites"));
    expect(names()).toEqual(["Gate"]);
    type(q(".patch-search-input"), "wob");
    expect(names()).toEqual([]);
    expect(q(".patch-empty")!.textContent).toBe("No patches found");
  });

  it("saves edited information over the same record, keeping the old name for an empty one", () => {
    browser();
    library(STORED);
    click(byText(".patch-row-name", "Wobble"));
    click(byTitle("Edit patch info"));
    const [name, author] = all(".patch-edit input.patch-input");
    type(name, "   ");
    type(author, " Someone ");
    type(q(".patch-edit textarea"), " New words ");
    click(q(".patch-edit .patch-category-button"));
    click(byText(".patch-category-option", "Effects"));
    click(byText(".patch-edit .tag-chip", "edm"));
    click(byTitle("Save changes"));
    expect(juce.events("SAVE_PATCH")).toEqual([
      { ...STORED[0], name: "Wobble", description: "New words", author: "Someone", category: "effects", tags: ["bass"] },
    ]);
    expect(q(".patch-edit")).toBeNull();
  });

  it("closes with Escape the save dialog's category list, then the save dialog, then itself", () => {
    const { props } = browser({ initialMode: "save" });
    click(q(".patch-save-box .patch-category-button"));
    expect(q(".patch-category-list")).not.toBeNull();
    key({ key: "Escape" });
    expect(q(".patch-category-list")).toBeNull();
    expect(q(".patch-save-box")).not.toBeNull();
    key({ key: "Escape" });
    expect(q(".patch-save-box")).toBeNull();
    expect(props.onClose).not.toHaveBeenCalled();
    key({ key: "Escape" });
    expect(props.onClose).toHaveBeenCalledOnce();
  });

  it("closes on a click on the backdrop but not inside its window", () => {
    const { props } = browser();
    click(q(".patch-window"));
    expect(props.onClose).not.toHaveBeenCalled();
    click(q(".patch-backdrop"));
    expect(props.onClose).toHaveBeenCalledOnce();
  });
});

describe("the save dialog", () => {
  it("sends the selection with the record's information and the captured picture, then forgets the text", () => {
    useAppStore.setState({ patchPreviewImage: "data:image/png;base64,AAAA", globalSettings: { "tags.music": "lfo" } });
    browser({ initialMode: "save", getSelectedNodeIds: () => ["macro-1", "knob-2"] });
    type(q('input[placeholder="My Patch"]'), "  Lead ");
    click(q(".patch-save-box .patch-category-button"));
    click(byText(".patch-category-option", "Templates"));
    click(byText(".patch-save-box .tag-chip", "lfo"));
    type(q(".patch-save-box textarea"), " notes ");
    click(byText(".patch-button", "Save"));

    const [capture] = juce.events("CAPTURE_PATCH_DATA") as { nodeIds: string[]; meta: PatchRecord }[];
    expect(capture.nodeIds).toEqual(["macro-1", "knob-2"]);
    expect(capture.meta).toEqual({
      id: expect.stringMatching(/^patch-[0-9a-z]+-[0-9a-z]+$/),
      name: "Lead",
      category: "templates",
      tags: ["lfo"],
      author: "User",
      description: "notes",
      favorite: false,
      createdAt: expect.any(Number),
      preview: "data:image/png;base64,AAAA",
    });
    expect(q(".patch-save-box")).toBeNull();
  });

  it("sends a save pressed while the picture is made at once, and the picture later to that record by id, its star and edits between", async () => {
    const capture = pictureBeingMade();
    const { rerender } = browser({ initialMode: "save" });
    expect(q(".patch-preview-pending")?.textContent).toBe("Making the preview...");
    type(q('input[placeholder="My Patch"]'), "Early");
    click(byText(".patch-button", "Save"));
    expect(q(".patch-save-box")).toBeNull();
    const [sent] = juce.events("CAPTURE_PATCH_DATA") as { nodeIds: string[]; meta: PatchRecord }[];
    expect(sent.nodeIds).toEqual(["macro-1"]);
    expect("preview" in sent.meta).toBe(false);
    expect(capture.claimed).toBe(true);

    // Listed at once; the browser's own saves of it meanwhile go without a picture.
    const stored = { ...sent.meta, data: "<Patch/>" };
    library([stored]);
    click(q(".patch-row .patch-star"));
    click(byText(".patch-row-name", "Early"));
    click(byTitle("Edit patch info"));
    click(byTitle("Save changes"));
    expect((juce.events("SAVE_PATCH") as PatchRecord[]).map((r) => "preview" in r)).toEqual([false, false]);

    await act(async () => capture.finish("data:image/png;base64,BBBB"));
    expect(juce.events("SAVE_PATCH_PREVIEW")).toEqual([{ id: sent.meta.id, createdAt: sent.meta.createdAt, preview: "data:image/png;base64,BBBB" }]);
    // It never went through the store, which a closing browser clears.
    expect(useAppStore.getState().patchPreviewImage).toBeNull();

    // A capture that failed sends nothing after its save.
    const failing = pictureBeingMade();
    rerender({ isOpen: false });
    rerender({ isOpen: true });
    type(q('input[placeholder="My Patch"]'), "Plain");
    click(byText(".patch-button", "Save"));
    await act(async () => failing.finish(null));
    expect((juce.events("CAPTURE_PATCH_DATA") as { meta: PatchRecord }[]).map((c) => [c.meta.name, "preview" in c.meta])).toEqual([
      ["Early", false],
      ["Plain", false],
    ]);
    expect(juce.events("SAVE_PATCH_PREVIEW")).toHaveLength(1);
  });

  it("sends no picture of an earlier save of a record that an Overwrite saved again", async () => {
    const first = pictureBeingMade();
    const { rerender } = browser({ initialMode: "save" });
    type(q('input[placeholder="My Patch"]'), "Lead");
    click(byText(".patch-button", "Save"));
    const [{ meta }] = juce.events("CAPTURE_PATCH_DATA") as { meta: PatchRecord }[];
    library([{ ...meta, data: "<Patch/>" }]);

    const second = pictureBeingMade();
    rerender({ isOpen: false });
    rerender({ isOpen: true });
    type(q('input[placeholder="My Patch"]'), "lead");
    click(byText(".patch-button", "Save"));
    click(byText(".patch-conflict-button", "Overwrite"));
    const overwrite = (juce.events("CAPTURE_PATCH_DATA") as { meta: PatchRecord }[])[1].meta;
    expect(overwrite.id).toBe(meta.id);

    await act(async () => first.finish("data:image/png;base64,FIRST"));
    expect(juce.events("SAVE_PATCH_PREVIEW")).toEqual([]);
    await act(async () => second.finish("data:image/png;base64,SECOND"));
    expect(juce.events("SAVE_PATCH_PREVIEW")).toEqual([{ id: meta.id, createdAt: overwrite.createdAt, preview: "data:image/png;base64,SECOND" }]);
  });

  it("keeps what was typed when cancelled", () => {
    const { rerender } = browser({ initialMode: "save" });
    type(q('input[placeholder="My Patch"]'), "Draft");
    click(byText(".patch-button", "Cancel"));
    rerender({ isOpen: false });
    rerender({ isOpen: true });
    expect((q('input[placeholder="My Patch"]') as HTMLInputElement).value).toBe("Draft");
  });

  it("switches the tag category and adds custom tags to it, in the store and the settings", () => {
    useAppStore.setState({
      globalSettings: { tagCategories: "music,soundDesign", tagCategory: "music", "tags.music": "filter", "tags.soundDesign": "whoosh" },
    });
    browser({ initialMode: "save" });
    const add = q('input[placeholder="Add custom tag..."]')!;
    type(add, " Glitch ");
    fire(add, new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    type(add, "glitch");
    fire(add, new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    click(byText(".tag-picker-category", "Sound Design"));

    expect(juce.events("SET_GLOBAL_SETTING")).toEqual([
      { key: "tags.music", value: "filter,glitch" },
      { key: "tagCategory", value: "soundDesign" },
    ]);
    expect(useAppStore.getState().globalSettings).toMatchObject({ "tags.music": "filter,glitch", tagCategory: "soundDesign" });
    expect((add as HTMLInputElement).value).toBe("");
    expect(all(".patch-save-box .tag-chip").map((e) => e.textContent)).toEqual(["whoosh"]);
    // The tags chosen under the other category stay chosen.
    type(q('input[placeholder="My Patch"]'), "Riser");
    click(byText(".patch-button", "Save"));
    expect((juce.events("CAPTURE_PATCH_DATA") as { meta: PatchRecord }[])[0].meta.tags).toEqual(["glitch"]);
  });
});
