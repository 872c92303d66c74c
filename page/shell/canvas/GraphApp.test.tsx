import { act, createRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { GraphApp, type GraphAppHandle } from "./GraphApp";
import { App } from "../App";
import { initialAppState, useAppStore } from "../../core/store/useAppStore";
import { installJuceDouble, type JuceDouble } from "../../tests/support/juceDouble";
import { click, fire, key, native, nativeTask, render } from "../../tests/support/render";
import { comment, edge, node, type TestNode } from "../../tests/support/canvasNodes";

let juce: JuceDouble;

beforeEach(() => {
  juce = installJuceDouble({ functions: ["requestAddComponent", "componentAdded"] });
  useAppStore.setState(initialAppState());
  delete window.__lastTouchedParam;
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const canvasIds = (container: Element) => [...container.querySelectorAll(".react-flow__node")].map((n) => n.getAttribute("data-id"));
const selectedIds = (container: Element) =>
  [...container.querySelectorAll(".react-flow__node.selected")].map((n) => n.getAttribute("data-id"));

// The graph library hands out the canvas instance a moment after mounting.
const instanceReady = () => act(() => new Promise((resolve) => setTimeout(resolve, 5)));

function showGraph(nodes: TestNode[], edges: object[] = [], activeSlotId: string | null = null) {
  const rendered = render(<GraphApp activeSlotId={activeSlotId} />);
  native(() => {
    juce.loadState({ nodes });
    juce.callWindowFunction("refreshEdges", JSON.stringify(edges));
  });
  juce.reset({ functions: ["requestAddComponent", "componentAdded"] });
  return rendered;
}

// The canvas listens on the window; a press on the pane itself would reach the
// graph library's pan handling, which needs a real browser.
const rightClick = (target: EventTarget = document.body, init: MouseEventInit = {}) => {
  const at = { bubbles: true, button: 2, clientX: 300, clientY: 200, ...init };
  fire(target, new MouseEvent("mousedown", at));
  fire(target, new MouseEvent("mouseup", at));
};
const menuItems = () => [...document.querySelectorAll(".canvas-menu-item")].map((i) => [i.textContent, i.classList.contains("disabled")]);
const menuItem = (label: string) => [...document.querySelectorAll(".canvas-menu-item")].find((i) => i.textContent?.startsWith(label))!;

describe("a document sent again", () => {
  it("counts as shown once its node list is on the canvas, also when it changes nothing", () => {
    const nodes = [node("knob-1", "knob", 0, 0), node("lfo-1", "lfoDrawer", 0, 200)];
    const { container } = showGraph(nodes);
    const shown = useAppStore.getState().documentVersion;
    native(() => juce.loadState({ nodes }));
    expect(useAppStore.getState().documentVersion).toBe(shown + 1);
    expect(canvasIds(container)).toEqual(["knob-1", "lfo-1"]);
  });
});

describe("a connection drag", () => {
  afterEach(() => delete (document as Partial<Document>).elementFromPoint);

  it("keeps its placeholders, and their records, through a document that arrives during it", async () => {
    const nodes = [node("knob-1", "knob", 0, 0)];
    const { container } = showGraph(nodes);
    await instanceReady();
    const handle = container.querySelector('.react-flow__node[data-id="knob-1"] .react-flow__handle.target')!;
    const at = { bubbles: true, button: 0, clientX: 10, clientY: 10 };
    // The drag starts at the first move, which asks what lies under the pointer.
    document.elementFromPoint = () => null;
    fire(handle, new MouseEvent("mousedown", at));
    fire(document, new MouseEvent("mousemove", { ...at, clientX: 60 }));
    expect(canvasIds(container)).toEqual(["knob-1", "__virtual_macro__", "__virtual_lfo__"]);

    native(() => juce.loadState({ nodes: [...nodes, node("macro-1", "macro", 0, 200)] }));
    expect(canvasIds(container)).toEqual(["knob-1", "macro-1", "__virtual_macro__", "__virtual_lfo__"]);
    expect(Object.keys(useAppStore.getState().macros).sort()).toEqual(["__virtual_macro__", "macro-1"]);
    expect(Object.keys(useAppStore.getState().lfos)).toEqual(["__virtual_lfo__"]);

    fire(document, new MouseEvent("mouseup", at));
    expect(canvasIds(container)).toEqual(["knob-1", "macro-1"]);
    expect(Object.keys(useAppStore.getState().macros)).toEqual(["macro-1"]);
  });
});

describe("the canvas's slot", () => {
  it("shows the active slot's nodes and nodes of no slot, and only edges between shown nodes", () => {
    const nodes = [
      node("macro-a", "macro", 0, 0, { data: { slotId: "slot-a" } }),
      node("knob-b", "knob", 0, 0, { data: { slotId: "slot-b" } }),
      node("knob-all", "knob", 0, 0),
    ];
    const { container } = showGraph(nodes, [edge("macro-a", "knob-b"), edge("macro-a", "knob-all")], "slot-a");
    expect(canvasIds(container)).toEqual(["macro-a", "knob-all"]);
  });

  it("deletes a cleared slot's nodes through the native side", () => {
    showGraph([node("macro-a", "macro", 0, 0, { data: { slotId: "slot-a" } }), node("knob-a", "knob", 0, 0, { data: { slotId: "slot-a" } })]);
    native(() => juce.dispatch("slotClearRequest", { slotId: "slot-a" }));
    native(() => juce.dispatch("slotClearRequest", { slotId: "slot-x" }));
    expect(juce.names()).toEqual(["REQUEST_DELETE_ITEMS"]);
    expect(juce.events("REQUEST_DELETE_ITEMS")).toEqual([{ nodes: [{ id: "macro-a" }, { id: "knob-a" }] }]);
  });
});

describe("a node the native side announces", () => {
  it("joins the canvas on the grid, inside the comment that holds it, with its store record", () => {
    useAppStore.setState({ slots: [{ id: "slot-a", name: "A", automation: "latch", automationBypassed: false, alwaysVisible: false }] });
    const hidden = comment("comment-0", 0, 0, 800, 400, { data: { slotId: "slot-b" } });
    const { container } = showGraph([hidden, comment("comment-1", 0, 0, 800, 400)], [], "slot-a");
    native(() =>
      juce.callWindowFunction("handleNodeAdded", JSON.stringify({ id: "macro-9", x: 415, y: 190, label: "It's", theme: "ocean", type: "macro", value: 0.3, color: "#ff0055" })),
    );
    expect(canvasIds(container)).toEqual(["comment-1", "macro-9"]);
    // The comment goes with the place, in the one call: the native side
    // makes it part of the add's undo step.
    expect(juce.calls.map((c) => [c.name, c.params])).toEqual([
      ["componentAdded", [{ nodeId: "macro-9", type: "macro", x: 400, y: 0, parentComment: "comment-1" }]],
    ]);
    expect(juce.events("NODE_PARENT_CHANGED_BATCH")).toEqual([]);
    expect(useAppStore.getState().macros["macro-9"]).toEqual({ label: "It's", value: 0.3, theme: "ocean", isMapping: false, automationMode: "latch" });
  });

  it("is an LFO titled with its stored name from the moment it is drawn, as a document titles it", async () => {
    const { container } = showGraph([node("lfo-61", "lfoDrawer", 0, 0, { data: { label: "LFO 61" } })]);
    const notice = { id: "lfo-62", x: 0, y: 400, label: "LFO 62", theme: "", type: "lfoDrawer", anchors: [] };
    await nativeTask(() => juce.callWindowFunction("handleNodeAdded", JSON.stringify(notice)));
    const titles = () => [...container.querySelectorAll(".lfo-label")].map((t) => t.textContent);
    expect(titles()).toEqual(["LFO 61", "LFO 62"]);
  });

  it("that cannot be read is logged and leaves the canvas as it was", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { container } = showGraph([node("macro-1", "macro", 0, 0)]);
    native(() => juce.callWindowFunction("handleNodeAdded", "{not json"));
    native(() => juce.callWindowFunction("handleNodeAdded", JSON.stringify({ id: "macro-2" })));
    expect(canvasIds(container)).toEqual(["macro-1"]);
    expect(error.mock.calls.map((c) => c[0])).toEqual(["[GraphApp] Failed to handle node added:", "[GraphApp] Failed to handle node added:"]);
    expect(juce.calls).toEqual([]);
  });

  it("takes the native side's settled positions", () => {
    const { container } = showGraph([node("macro-1", "macro", 0, 0)]);
    native(() => juce.dispatch("nodesPositionUpdate", [{ id: "macro-1", x: 400, y: 200, parentId: null }]));
    const wrapper = container.querySelector('.react-flow__node[data-id="macro-1"]') as HTMLElement;
    expect(wrapper.style.transform).toBe("translate(400px,200px)");
  });
});

describe("the selection", () => {
  const graph = () => [
    comment("comment-1", 0, 0, 800, 400),
    node("macro-1", "macro", 0, 0, { parentId: "comment-1" }),
    node("control-1", "control", 200, 0),
    node("knob-1", "knob", 400, 0),
    node("lfo-1", "lfoDrawer", 0, 600),
  ];

  it("of a table row is its nodes, in the store by kind, and flows with auto flow", () => {
    useAppStore.setState({ globalSettings: { autoFlow: true } });
    const { container } = showGraph(graph(), [edge("macro-1", "control-1"), edge("control-1", "knob-1"), edge("lfo-1", "knob-1")]);
    native(() => useAppStore.getState().setModTableClickedRow({ macroId: "macro-1", controlId: "control-1", paramId: "knob-1" }));
    const store = useAppStore.getState();
    expect(selectedIds(container)).toEqual(["macro-1", "control-1", "knob-1"]);
    expect(store.modTableClickedRow).toBeNull();
    expect(store.selectedNodeIds).toEqual({ macroIds: ["macro-1"], controlIds: ["control-1"], knobIds: ["knob-1"] });
    expect([...store.flowingEdgeIds].sort()).toEqual(["edge-control-1-knob-1", "edge-macro-1-control-1"]);

    key({ key: "Escape" });
    expect(selectedIds(container)).toEqual([]);
    expect(useAppStore.getState().flowingEdgeIds.size).toBe(0);
  });

  it.each([
    ["Shift+D with one node", [["knob-1"]], { key: "D", shiftKey: true }, []],
    ["Shift+W with one comment among three nodes", ["comment-1", "knob-1", "control-1"], { key: "W", shiftKey: true }, []],
    ["C with only a comment", ["comment-1"], { key: "c" }, []],
    ["P with only a comment", ["comment-1"], { key: "p" }, []],
    ["Ctrl+C with a comment", ["comment-1"], { key: "c", ctrlKey: true }, ["COPY_NODES"]],
    ["Delete without a selection", [], { key: "Delete" }, []],
    ["Backspace with a selection", ["knob-1"], { key: "Backspace" }, ["REQUEST_DELETE_ITEMS"]],
    ["F without a selection", [], { key: "f" }, []],
  ])("%s sends %j", (_name, selected, init, names) => {
    const chosen = new Set(selected.flat());
    showGraph(graph().map((n) => (chosen.has(n.id) ? { ...n, selected: true } : n)));
    key(init);
    expect(juce.names()).toEqual(names);
  });

  it("copies the members of selected comments and aligns only the comments", () => {
    showGraph([comment("comment-2", 1000, 0, 300, 200, { selected: true }), ...graph().map((n) => ({ ...n, selected: true }))]);
    key({ key: "c", ctrlKey: true });
    key({ key: "A", shiftKey: true });
    expect(juce.events("COPY_NODES")).toEqual([{ nodeIds: ["comment-2", "comment-1", "macro-1", "control-1", "knob-1", "lfo-1"] }]);
    const [align] = juce.events("ALIGN_NODES") as { direction: string; nodes: { id: string }[] }[];
    expect([align.direction, align.nodes.map((n) => n.id)]).toEqual(["left", ["comment-2", "comment-1"]]);
  });
});

describe("keys and text fields", () => {
  it("forwards Space outside text fields past the page's other listeners, and leaves typing alone", () => {
    const { container } = render(<App />);
    juce.reset();
    const seen: string[] = [];
    window.addEventListener("keydown", (e) => seen.push(e.key));
    const space = key({ key: " ", code: "Space" });
    expect(space.defaultPrevented).toBe(true);
    expect(seen).toEqual([]);

    const field = document.createElement("input");
    container.appendChild(field);
    fire(field, new FocusEvent("focusin", { bubbles: true }));
    const typed = key({ key: " ", code: "Space" }, field);
    key({ key: "g" }, field);
    fire(field, new FocusEvent("focusout", { bubbles: true }));
    expect(typed.defaultPrevented).toBe(false);
    expect(juce.names()).toEqual(["FORWARD_KEY_TO_REAPER", "TEXT_INPUT_FOCUS", "TEXT_INPUT_BLUR"]);

    key({ key: "g" });
    key({ key: "g" });
    expect(juce.events("SET_GLOBAL_SETTING")).toEqual([
      { key: "smallGrid", value: true },
      { key: "smallGrid", value: false },
    ]);
  });
});

describe("the context menu", () => {
  it("offers the adds, the last touched parameter once there is one, and loading a patch", async () => {
    window.__lastTouchedParam = "None";
    showGraph([node("knob-1", "knob", 0, 0)]);
    await instanceReady();
    rightClick();
    expect(juce.names()).toEqual(["GET_SELECTED_TRACKS"]);
    expect(menuItems()).toEqual([
      ["Add Macro", false],
      ["Add Control", false],
      ["Add LFO", false],
      ["Last Touched", true],
      ["Load Patch...", false],
    ]);
    click(menuItem("Last Touched"));
    expect(document.querySelector(".canvas-menu")).not.toBeNull();

    native(() => juce.dispatch("lastTouchedChanged", "Cutoff"));
    click(menuItem("Add Cutoff"));
    expect(document.querySelector(".canvas-menu")).toBeNull();
    expect(juce.calls.map((c) => c.params)).toEqual([[{ type: "lastTouched", x: 300, y: 200 }]]);

    rightClick();
    click(menuItem("Load Patch..."));
    const store = useAppStore.getState();
    expect([store.showPatchBrowser, store.patchBrowserMode, store.patchBrowserOrigin]).toEqual([true, "load", { x: 300, y: 200 }]);
  });

  it("themes the selection, asks for the host's tracks while open, and closes on a press outside", () => {
    vi.useFakeTimers();
    showGraph([
      comment("comment-1", 0, 0, 300, 200, { selected: true }),
      node("knob-1", "knob", 0, 0, { selected: true }),
      node("macro-1", "macro", 0, 0, { selected: true }),
    ]);
    rightClick();
    expect(menuItems().map(([label]) => label)).toContain("Save Patch...");
    fire(menuItem("Apply theme to selection"), new MouseEvent("mouseover", { bubbles: true }));
    click([...document.querySelectorAll(".canvas-menu-themes .canvas-menu-item")].find((i) => i.textContent === "Ocean")!);
    expect(juce.events("NODE_THEME_CHANGED")).toEqual([{ ids: ["knob-1", "macro-1"], theme: "ocean" }]);

    rightClick();
    native(() => vi.advanceTimersByTime(1100));
    expect(juce.events("GET_SELECTED_TRACKS")).toHaveLength(4);
    fire(document.body, new MouseEvent("mousedown", { bubbles: true, button: 0 }));
    expect(document.querySelector(".canvas-menu")).toBeNull();
    native(() => vi.advanceTimersByTime(1000));
    expect(juce.events("GET_SELECTED_TRACKS")).toHaveLength(4);
  });

  it("leaves the browser's menu to Shift, and opens nothing over a dialog or a text field", () => {
    const { container } = render(<App />);
    rightClick(document.body, { shiftKey: true });
    const field = document.createElement("input");
    container.appendChild(field);
    rightClick(field);
    click(container.querySelector(".settings-button"));
    rightClick(document.querySelector(".modal-overlay")!);
    expect(document.querySelector(".canvas-menu")).toBeNull();
  });
});

describe("a comment box", () => {
  // Measured, as the canvas measures a node in a browser before it shows it.
  const box = (data = {}) =>
    showGraph([comment("comment-1", 0, 0, 400, 300, { measured: { width: 400, height: 300 }, data: { label: "Drums", ...data } })]);
  const title = () => document.querySelector(".comment-title") as HTMLInputElement;
  const type = (text: string) => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    native(() => {
      setter.call(title(), text);
      title().dispatchEvent(new Event("input", { bubbles: true }));
    });
  };

  const measuredComment = (id: string, label: string) =>
    comment(id, 0, 0, 400, 300, { measured: { width: 400, height: 300 }, data: { label } });
  const titleOf = (id: string) => document.querySelector(`.react-flow__node[data-id="${id}"] .comment-title`) as HTMLInputElement;

  it("opens for typing only the comment the user has just made with C, not one a document brings back", () => {
    // A comment still titled "Comment", as a reload or a refresh shows it: the keys stay with the canvas.
    const knob = node("knob-1", "knob", 600, 0, { measured: { width: 176, height: 176 } });
    showGraph([measuredComment("comment-1", "Comment"), knob]);
    expect([titleOf("comment-1").readOnly, document.activeElement === titleOf("comment-1")]).toEqual([true, false]);

    // C with the knob selected; the next document brings the new comment.
    native(() => juce.loadState({ nodes: [measuredComment("comment-1", "Comment"), { ...knob, selected: true }] }));
    key({ key: "c" });
    expect(juce.events("REQUEST_ADD_COMMENT")).toHaveLength(1);
    native(() => juce.loadState({ nodes: [measuredComment("comment-1", "Comment"), measuredComment("comment-2", "Comment"), knob] }));
    expect([titleOf("comment-2").readOnly, document.activeElement === titleOf("comment-2")]).toEqual([false, true]);
    expect(titleOf("comment-1").readOnly).toBe(true);
    key({ key: "Escape" }, titleOf("comment-2"));
    fire(titleOf("comment-2"), new FocusEvent("blur"));

    // Undo takes it away, redo brings it back: not for typing.
    native(() => juce.loadState({ nodes: [measuredComment("comment-1", "Comment"), knob] }));
    native(() => juce.loadState({ nodes: [measuredComment("comment-1", "Comment"), measuredComment("comment-2", "Comment"), knob] }));
    expect([titleOf("comment-2").readOnly, document.activeElement === titleOf("comment-2")]).toEqual([true, false]);
  });

  it("sends a changed title once, and shows each document's title once the edit is over", () => {
    box({ label: "Comment" });
    fire(title(), new MouseEvent("dblclick", { bubbles: true }));
    expect(document.activeElement).toBe(title());
    key({ key: "Enter" }, title());
    expect(juce.events("COMMENT_LABEL_CHANGE")).toEqual([]);

    fire(title(), new MouseEvent("dblclick", { bubbles: true }));
    type("Bass");
    key({ key: "Enter" }, title());
    fire(title(), new FocusEvent("blur"));
    expect(juce.events("COMMENT_LABEL_CHANGE")).toEqual([{ id: "comment-1", label: "Bass" }]);
    expect([title().readOnly, title().value]).toEqual([true, "Bass"]);

    // An undo of the rename: the document after it still says "Comment", as the one before did.
    native(() => juce.loadState({ nodes: [measuredComment("comment-1", "Comment")] }));
    expect(title().value).toBe("Comment");
    // A document that comes while the user types leaves the typing alone.
    fire(title(), new MouseEvent("dblclick", { bubbles: true }));
    type("Lead");
    native(() => juce.loadState({ nodes: [measuredComment("comment-1", "Comment")] }));
    expect(title().value).toBe("Lead");
  });

  it("restores the title on Escape", () => {
    box();
    expect(title().readOnly).toBe(true);
    fire(document.querySelector(".comment-header")!, new MouseEvent("dblclick", { bubbles: true }));
    type("Oops");
    key({ key: "Escape" }, title());
    fire(title(), new FocusEvent("blur"));
    expect([title().value, juce.events("COMMENT_LABEL_CHANGE")]).toEqual(["Drums", []]);
  });

  it("asks the native side to collapse, expand and delete it", () => {
    box();
    expect(document.querySelector(".comment-body")).not.toBeNull();
    click(document.querySelector('[title="Collapse"]'));
    click(document.querySelector('[title="Delete"]'));
    expect(juce.events("COMMENT_COLLAPSED_CHANGE")).toEqual([{ id: "comment-1", collapsed: true }]);
    expect(juce.events("REQUEST_DELETE_ITEMS")).toEqual([{ nodes: [{ id: "comment-1" }] }]);
  });

  it("shows only its header when collapsed", () => {
    box({ collapsed: true });
    expect(document.querySelector(".comment-body")).toBeNull();
    expect(document.querySelector(".react-flow__resize-control")).toBeNull();
    click(document.querySelector('[title="Expand"]'));
    expect(juce.events("COMMENT_COLLAPSED_CHANGE")).toEqual([{ id: "comment-1", collapsed: false }]);
  });
});

describe("the view", () => {
  it("is set for the page without being reported", async () => {
    const ref = createRef<GraphAppHandle>();
    render(<GraphApp activeSlotId={null} ref={ref} />);
    expect(ref.current!.getViewport()).toBeNull();
    await instanceReady();
    juce.reset();
    native(() => ref.current!.setViewport({ x: 120, y: -40, zoom: 1.5 }));
    expect(ref.current!.getViewport()).toEqual({ x: 120, y: -40, zoom: 1.5 });
    await new Promise((r) => setTimeout(r, 0));
    expect(window.__viewportChangeBlocked).toBe(false);
    expect(juce.events("VIEWPORT_CHANGED")).toEqual([]);
  });
});
