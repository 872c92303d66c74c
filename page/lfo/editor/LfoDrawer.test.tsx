// Whole curves put in place on an LFO or envelope node, as the native side's
// undo grouping sees them: a ready-made shape clicked in the Basics tab is an
// undo step of its own, a curve the native side worked out joins the open one.
import { beforeEach, describe, expect, it } from "vitest";
import { lfoRecord } from "../../core/bridge/stateDocument";
import { useAppStore } from "../../core/store/useAppStore";
import { curve } from "../../tests/support/curves";
import { installJuceDouble, type JuceDouble } from "../../tests/support/juceDouble";
import { click, native, renderCanvasNodes } from "../../tests/support/render";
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
