// The page's curves against the plug-in's curve tables (written by the native
// side's curve fixture test into tests/fixtures): every ready-made curve, a
// sweep of tensions and blended morph snapshots, evaluated, sampled and
// blended by the page, give the levels the audio plays, and the editor and
// the thumbnails draw those levels.
import { describe, expect, it } from "vitest";
import { generateLfoPath } from "../nodes/curvePath";
import { blendMorphTables } from "./curveEdits";
import { getYAtX, MORPH_LUT_SIZE, sampleCurve, type Anchor } from "./curveMath";
import { BASIC_SHAPES, DRAW_MODES } from "./curveTables";
import { canvasCurvePath } from "./editor/editorRules";
import fixture from "../tests/fixtures/curveTables.json";

type Triple = [number, number, number];
type Curve = { name: string; anchors: Triple[]; table: number[] };
type Morph = { name: string; snapshots: Triple[][]; morphValue: number; table: number[] };

const curves = fixture.curves as Curve[];
const morphs = fixture.morphs as Morph[];
const OUT_OF_DATE = "the curve fixture is out of date: run the native test PageCurveFixture with FERRULO_UPDATE_FIXTURES=1";

const anchorsOf = (triples: Triple[]): Anchor[] => triples.map(([x, y, tension]) => ({ x, y, tension }));
const triplesOf = (anchors: ReadonlyArray<Anchor>): Triple[] => anchors.map((a) => [a.x, a.y, a.tension]);

// The first table point where the page's level is more than 1e-4 off, or null.
function firstMismatch(page: ArrayLike<number>, table: number[]): string | null {
  for (let j = 0; j < table.length; j++) {
    if (!(Math.abs(page[j] - table[j]) <= 1e-4)) return `point ${j}: page ${page[j]}, plug-in ${table[j]}`;
  }
  return null;
}

// The vertices of a path text ("M x y L x y ...") in curve units, given how
// the path maps them, with the level at each vertex's x; a vertex on a
// vertical jump has two levels and is left out.
function pathLevels(d: string, toCurve: (px: number, py: number) => [number, number], anchors: ReadonlyArray<Anchor>) {
  const jumps = anchors.filter((a, i) => i > 0 && Math.abs(a.x - anchors[i - 1].x) < 1e-5).map((a) => a.x);
  const words = d.split(" ");
  const out: { x: number; drawn: number; level: number }[] = [];
  for (let i = 0; i < words.length; i += 3) {
    const [x, y] = toCurve(Number(words[i + 1]), Number(words[i + 2]));
    if (!jumps.some((j) => Math.abs(j - x) < 1e-4)) out.push({ x, drawn: y, level: getYAtX(anchors, x) });
  }
  return out;
}

describe("the page's curves are the plug-in's curve tables", () => {
  it("holds the page's basic shapes and draw-mode icons as they are", () => {
    const byName = new Map(curves.map((c) => [c.name, c.anchors]));
    for (const shape of BASIC_SHAPES) expect(byName.get(`basic:${shape.id}`), OUT_OF_DATE).toEqual(triplesOf(shape.anchors));
    for (const mode of DRAW_MODES) expect(byName.get(`mode:${mode.id}`), OUT_OF_DATE).toEqual(triplesOf(mode.anchors));
    expect(curves.filter((c) => c.name.startsWith("rise:")).map((c) => c.anchors[0][2])).toEqual([0, 0.05, 0.25, 0.5, 0.75, 0.95, 1]);
  });

  it.each(curves.map((c) => [c.name, c] as const))("%s: sampled and evaluated at every table point", (_, c) => {
    const anchors = anchorsOf(c.anchors);
    expect(c.table).toHaveLength(MORPH_LUT_SIZE);
    expect(firstMismatch(sampleCurve(anchors), c.table)).toBeNull();
    const levels = c.table.map((_, j) => getYAtX(anchors, j / (MORPH_LUT_SIZE - 1)));
    expect(firstMismatch(levels, c.table)).toBeNull();
  });

  it.each(morphs.map((m) => [m.name, m] as const))("morph %s: the snapshots blended as the plug-in blends them", (_, m) => {
    const luts = m.snapshots.map((s) => sampleCurve(anchorsOf(s), "earlier"));
    expect(firstMismatch(blendMorphTables(luts, m.morphValue)!, m.table)).toBeNull();
  });

  it("draws every curve through the same levels, in the editor and in the thumbnails", () => {
    for (const c of curves) {
      const anchors = anchorsOf(c.anchors);
      // The editor's canvas: x at 35 + x × 1740, y at 452 - y × 422, one decimal.
      const editor = pathLevels(canvasCurvePath(anchors, null, true), (px, py) => [(px - 35) / 1740, (452 - py) / 422], anchors);
      // A thumbnail drawn large enough that its decimal does not count.
      const size = 1e6;
      const thumb = pathLevels(generateLfoPath(anchors, size, size, 0, 20), (px, py) => [px / size, (size - py) / size], anchors);
      expect(editor.length * thumb.length, c.name).toBeGreaterThan(0);
      for (const p of editor) expect(Math.abs(p.drawn - p.level), `${c.name} at x ${p.x}`).toBeLessThan(5e-4);
      for (const p of thumb) expect(Math.abs(p.drawn - p.level), `${c.name} at x ${p.x}`).toBeLessThan(1e-5);
    }
  });
});
