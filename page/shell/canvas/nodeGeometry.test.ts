import { describe, expect, it } from "vitest";
import type { Node } from "@xyflow/react";
import {
  dropMeasuredEstimates,
  estimatedHandles,
  estimatedSize,
  geometryView,
  hasEstimate,
  nodesArea,
  withEstimate,
  withKnownGeometry,
} from "./nodeGeometry";
import { comment, node } from "../../tests/support/canvasNodes";

const asNode = (n: unknown) => n as Node;
const measured = { width: 176, height: 176 };

describe("a node's size and handles before it is measured", () => {
  it.each([
    ["a knob", node("knob-1", "knob", 0, 0), { width: 176, height: 176 }, ["input"]],
    ["a macro", node("macro-1", "macro", 0, 0), { width: 176, height: 176 }, ["input", "output"]],
    ["a link", node("control-1", "control", 0, 0), { width: 176, height: 176 }, ["input", "output"]],
    [
      "a knob in a collapsed comment",
      node("knob-2", "knob", 10, 0, { style: { width: 580, height: 70 } }),
      { width: 580, height: 70 },
      ["input"],
    ],
    ["a comment", comment("comment-1", 0, 0, 600, 400), { width: 600, height: 400 }, []],
    [
      "an LFO of its own size",
      node("lfo-1", "lfoDrawer", 0, 0, { data: { customWidth: 700, customHeight: 300 } }),
      { width: 700, height: 300 },
      ["input", "morph", "env-delay", "env-attack", "env-hold", "env-decay", "env-sustain", "env-release", "output"],
    ],
  ])("%s", (_what, n, size, handles) => {
    expect(estimatedSize(asNode(n))).toEqual(size);
    expect(estimatedHandles(asNode(n), size).map((h) => h.id)).toEqual(handles);
  });

  it("puts inputs on the left edge and outputs on the right, halfway down", () => {
    const [input, output] = estimatedHandles(asNode(node("macro-1", "macro", 0, 0)), { width: 176, height: 176 });
    expect(input).toMatchObject({ type: "target", y: 82 });
    expect(input.x).toBeLessThan(0);
    expect(output).toMatchObject({ type: "source", x: 170, y: 82 });
  });
});

describe("the geometry a new document's nodes take", () => {
  const knob = node("knob-1", "knob", 0, 0, { data: { label: "Cutoff" } });
  const shownKnob = { ...knob, measured };

  it("keeps a measurement while nothing that sizes the node changed, and estimates otherwise", () => {
    const cases: [string, Record<string, unknown>, boolean][] = [
      ["moved and renamed", { position: { x: 400, y: 0 }, data: { ...knob.data, label: "Res" } }, true],
      ["in another theme", { className: "theme-ocean" }, false],
      ["collapsed into a comment", { data: { ...knob.data, collapsedInComment: true }, style: { width: 580, height: 70 } }, false],
    ];
    for (const [what, change, kept] of cases) {
      const [next] = withKnownGeometry([asNode(shownKnob)], [asNode({ ...knob, ...change })]);
      expect({ what, measured: next.measured, estimate: hasEstimate(next) }).toEqual({
        what,
        measured: kept ? measured : undefined,
        estimate: !kept,
      });
    }
  });

  it("estimates new nodes and keeps the objects of nodes the list holds already", () => {
    const shown = [asNode(shownKnob)];
    const incoming = [shown[0], asNode(node("macro-1", "macro", 0, 0))];
    const next = withKnownGeometry(shown, incoming);
    expect(next[0]).toBe(shown[0]);
    expect(next[1]).toMatchObject({ initialWidth: 176, initialHeight: 176 });
    expect(hasEstimate(next[1])).toBe(true);
    expect(withKnownGeometry(shown, shown)).toBe(shown);
  });

  it("hands a selected node to the library without its estimate, and drops it once measured", () => {
    const [estimated] = withKnownGeometry([], [asNode(knob)]);
    expect(geometryView(estimated)).toBe(estimated);
    const selected = geometryView({ ...estimated, selected: true });
    expect(hasEstimate(selected)).toBe(false);
    expect(selected).not.toHaveProperty("initialWidth");

    const other = withKnownGeometry([], [asNode(node("knob-2", "knob", 0, 0))])[0];
    const list = [{ ...estimated, measured }, { ...other, measured }];
    const after = dropMeasuredEstimates(list, new Set(["knob-1"]));
    expect(after.map(hasEstimate)).toEqual([false, true]);
    expect(after[0].measured).toEqual(measured);
    expect(dropMeasuredEstimates(list, new Set())).toBe(list);
  });
});

describe("the area the nodes cover", () => {
  it("takes each node at its place on the canvas, measured or else estimated, the never measured too", () => {
    const nodes = [
      node("macro-1", "macro", -400, 0, { measured }),
      // Never drawn: its estimate, then its kind's size when it has none.
      withEstimate(asNode(node("lfo-1", "lfoDrawer", 1200, 600))),
      node("knob-9", "knob", 0, 1000),
      comment("comment-1", 200, 200, 600, 400),
      node("knob-1", "knob", 400, 300, { parentId: "comment-1", measured: { width: 176, height: 200 } }),
    ].map(asNode);
    expect(nodesArea(nodes)).toEqual({ x: -400, y: 0, width: 1200 + 577 + 400, height: 1176 });
    expect(nodesArea(nodes.slice(4))).toEqual({ x: 400, y: 300, width: 176, height: 200 });
    expect(nodesArea([])).toBeNull();
  });
});
