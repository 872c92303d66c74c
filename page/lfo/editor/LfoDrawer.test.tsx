// Whole curves put in place on an LFO or envelope node, as the native side's
// undo grouping sees them: a ready-made shape clicked in the Basics tab is an
// undo step of its own, a curve the native side worked out joins the open one.
import { beforeEach, describe, expect, it } from "vitest";
import { lfoRecord } from "../../core/bridge/stateDocument";
import { useAppStore } from "../../core/store/useAppStore";
import { curve } from "../../tests/support/curves";
import { createSystemState } from "../../core/bridge/systemState";
import { base64Json, installJuceDouble, type JuceDouble } from "../../tests/support/juceDouble";
import { click, fire, mouse, native, renderCanvasNodes } from "../../tests/support/render";
import { BASIC_SHAPES } from "../curveTables";
import { LfoDrawer } from "./LfoDrawer";

let juce: JuceDouble;

beforeEach(() => {
  juce = installJuceDouble();
  useAppStore.setState({ lfos: { "lfo-1": lfoRecord({ label: "LFO 1" }), "lfo-2": lfoRecord({ label: "ENV 2", nodeMode: "ENV" }) } });
});

const envelope = curve([0, 0, 0.5], [0.1, 1, 0.5], [0.2, 1, 0.5], [0.4, 0.6, 0.5], [0.7, 0, 0.5]);

function showNodes() {
  const { container } = renderCanvasNodes({ lfoDrawer: LfoDrawer }, [
    { id: "lfo-1", type: "lfoDrawer", data: { anchors: curve([0, 0.5, 0.5], [1, 0.5, 0.5]) } },
    { id: "lfo-2", type: "lfoDrawer", data: { anchors: curve([0, 0, 0.5], [0.15, 1, 0.5], [0.3, 1, 0.5], [0.55, 0.6, 0.5], [1, 0, 0.5]) } },
  ]);
  juce.reset();
  return (id: string) => container.querySelector(`.react-flow__node[data-id="${id}"]`)!;
}

describe("a whole curve put in place", () => {
  it("marks a checkpoint for each basic shape clicked, and none for an envelope's curve the native side sends", () => {
    const nodeOf = showNodes();
    const shapeButton = (label: string) => nodeOf("lfo-1").querySelector(`.lfo-shape-btn[title="${label}"]`);
    const shape = (label: string) => BASIC_SHAPES.find((s) => s.label === label)!.anchors;

    click(shapeButton("Saw Up"));
    native(() => juce.dispatch("envAnchorsUpdated", { nodeId: "lfo-2", anchors: envelope }));
    click(shapeButton("Saw Down"));
    // The same shape again is a step again.
    click(shapeButton("Saw Down"));

    expect(juce.events("LFO_SHAPE_UPDATE")).toEqual([
      { nodeId: "lfo-1", anchors: shape("Saw Up"), isUndoCheckpoint: true },
      { nodeId: "lfo-2", anchors: envelope, isUndoCheckpoint: false },
      { nodeId: "lfo-1", anchors: shape("Saw Down"), isUndoCheckpoint: true },
      { nodeId: "lfo-1", anchors: shape("Saw Down"), isUndoCheckpoint: true },
    ]);
  });
});

// A document's count reaches the editors before the canvas hands their nodes
// the document's data: what an editor puts in place then is the curve the
// native side stated last, and no curve of the document before goes back,
// which the native side, right after an undo, would take for an edit.
describe("a document shown before the node's data follows it", () => {
  const flat = curve([0, 0.5, 0.5], [1, 0.5, 0.5]);
  const shownEnvelope = curve([0, 0, 0.5], [0.15, 1, 0.5], [0.3, 1, 0.5], [0.55, 0.6, 0.5], [1, 0, 0.5]);
  const system = createSystemState(() => {});
  // A document taken in, holding these curves; the canvas has not shown it yet.
  const takeIn = (lfo: unknown, env: unknown) =>
    system.loadParsedState(
      JSON.stringify({
        source: "parseReact",
        dataBase64: base64Json({
          nodes: [
            { id: "lfo-1", type: "lfoDrawer", position: { x: 0, y: 0 }, data: { label: "LFO 1", anchors: lfo } },
            { id: "lfo-2", type: "lfoDrawer", position: { x: 200, y: 0 }, data: { label: "ENV 2", nodeMode: "ENV", anchors: env } },
          ],
        }),
      }),
    );
  const shown = () => useAppStore.setState((s) => ({ documentVersion: s.documentVersion + 1 }));

  it("leaves a shape the document holds as it is (an undo of a later step)", () => {
    const nodeOf = showNodes();
    const sawUp = BASIC_SHAPES.find((s) => s.label === "Saw Up")!.anchors;
    click(nodeOf("lfo-1").querySelector(`.lfo-shape-btn[title="Saw Up"]`));
    juce.reset();
    native(() => takeIn(sawUp, shownEnvelope));
    native(shown);
    expect(juce.events("LFO_SHAPE_UPDATE")).toEqual([]);
  });

  it("keeps an envelope's points sent after the document was taken in, and takes the next document's", () => {
    showNodes();
    native(() => takeIn(flat, shownEnvelope));
    native(() => juce.dispatch("envAnchorsUpdated", { nodeId: "lfo-2", anchors: envelope }));
    native(shown);
    expect(juce.events("LFO_SHAPE_UPDATE")).toEqual([{ nodeId: "lfo-2", anchors: envelope, isUndoCheckpoint: false }]);
    // An undo after them: its document's curve is the newer one.
    native(() => takeIn(flat, shownEnvelope));
    native(shown);
    expect(juce.events("LFO_SHAPE_UPDATE").at(-1)).toEqual({ nodeId: "lfo-2", anchors: shownEnvelope, isUndoCheckpoint: false });
  });
});

describe("morph snapshots", () => {
  const tab = (node: Element, name: string) =>
    click([...node.querySelectorAll(".lfo-tab")].find((b) => b.textContent === name) ?? null);
  const button = (node: Element, text: string) =>
    [...node.querySelectorAll(".lfo-morph-btn")].find((b) => b.textContent === text) ?? null;
  const rows = (node: Element) => [...node.querySelectorAll(".lfo-snapshot-index")].map((r) => r.textContent);
  const shape = (label: string) => BASIC_SHAPES.find((s) => s.label === label)!.anchors;
  const basic = (node: Element, label: string) => {
    tab(node, "Basics");
    click(node.querySelector(`.lfo-shape-btn[title="${label}"]`));
    tab(node, "Morph");
  };
  const stored = () => useAppStore.getState().lfos["lfo-1"].morphSnapshots;
  const lastSaved = () => (juce.events("SAVE_MORPH_SNAPSHOTS").at(-1) as { snapshots: unknown[] }).snapshots;

  it("shows the stored list after each capture, delete and tab switch, and a capture adds to what is stored", () => {
    const node = showNodes()("lfo-1");
    basic(node, "Saw Up");
    click(button(node, "CAP"));
    expect(stored()).toEqual([shape("Saw Up")]);

    // Another tab and back: the list is still the stored one, and the next
    // capture keeps the first snapshot.
    basic(node, "Square");
    expect(rows(node)).toEqual(["1/1"]);
    click(button(node, "CAP"));
    expect(rows(node)).toEqual(["1/2", "2/2"]);
    expect(stored()).toEqual([shape("Saw Up"), shape("Square")]);
    expect(lastSaved()).toEqual(stored());

    // Every snapshot deleted stays deleted across a tab switch, and the next
    // capture stores the new shape alone.
    click(node.querySelector(".lfo-snapshot-delete"));
    click(node.querySelector(".lfo-snapshot-delete"));
    expect(stored()).toEqual([]);
    expect(lastSaved()).toEqual([]);
    basic(node, "Sine");
    expect(rows(node)).toEqual([]);
    click(button(node, "CAP"));
    expect(stored()).toEqual([shape("Sine")]);
    expect(lastSaved()).toEqual([shape("Sine")]);
  });

  it("sends each snapshot edit and each morph move as one gesture, the list before the morph value it sets", () => {
    const node = showNodes()("lfo-1");
    tab(node, "Morph");
    const touch = { nodeType: "lfo", parentId: "lfo-1" };
    const sentSince = (from: number) => juce.sent.slice(from).map((e) => [e.eventId, e.payload] as const);

    click(button(node, "CAP"));
    let from = juce.sent.length;
    click(button(node, "CAP"));
    expect(sentSince(from).filter(([id]) => id !== "LFO_SHAPE_UPDATE")).toEqual([
      ["PARAM_EDIT_STARTED", touch],
      ["SAVE_MORPH_SNAPSHOTS", { nodeId: "lfo-1", snapshots: stored() }],
      ["LFO_PROP_CHANGED", { nodeId: "lfo-1", prop: "morphValue", val: 1 }],
      ["PARAM_EDIT_ENDED", touch],
    ]);

    // A drag of the morph slider, and a click on a row that moves the morph.
    const slider = node.querySelector(".lfo-morph-slider")!;
    slider.getBoundingClientRect = () => ({ left: 0, top: 0, width: 10, height: 100 }) as DOMRect;
    from = juce.sent.length;
    fire(slider, mouse("mousedown", { clientY: 20 }));
    fire(window, mouse("mousemove", { clientY: 60 }));
    fire(window, mouse("mouseup"));
    click(node.querySelector(".lfo-snapshot"));
    const names = sentSince(from)
      .map(([id]) => id)
      .filter((id) => id !== "LFO_SHAPE_UPDATE");
    expect(names).toEqual([
      "PARAM_EDIT_STARTED",
      "LFO_PROP_CHANGED",
      "LFO_PROP_CHANGED",
      "PARAM_EDIT_ENDED",
      "PARAM_EDIT_STARTED",
      "LFO_PROP_CHANGED",
      "PARAM_EDIT_ENDED",
    ]);
  });
});
