// The page's folders are layers: a file imports from its own folder and the
// folders listed before it, never from one listed after it, as the native
// side's folders do.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

// From the bottom up: the store and the bridge, then the feature folders,
// then the frame that draws them.
const LAYERS = ["core", "library", "nodes", "lfo", "shell"];

const pageRoot = resolve(__dirname, "..");

type Source = { path: string; text: string };

const sourcesUnder = (folder: string): Source[] =>
  readdirSync(folder, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile() && /\.tsx?$/.test(entry.name))
    .map((entry) => {
      const path = join(entry.parentPath, entry.name);
      return { path: relative(pageRoot, path), text: readFileSync(path, "utf8") };
    });

const layerOf = (path: string) => LAYERS.indexOf(path.split("/")[0]);

// Every relative module a source names: static and dynamic imports, re-exports, mocks.
const importedPaths = (text: string) =>
  [...text.matchAll(/(?:from\s+|import\s*\(\s*|import\s+|vi\.mock\(\s*)["'](\.\.?\/[^"']+)["']/g)].map((m) => m[1]);

/** Each import of a later layer, as "file (layer): import". */
function upwardImports(sources: Source[]): string[] {
  return sources.flatMap(({ path, text }) => {
    const own = layerOf(path);
    return importedPaths(text)
      .filter((spec) => layerOf(relative(pageRoot, resolve(pageRoot, dirname(path), spec))) > own)
      .map((spec) => `${path} (${path.split("/")[0]}): ${spec}`);
  });
}

describe("page layers", () => {
  it("finds an upward import, static, dynamic or mocked, and lets downward ones pass", () => {
    const sources: Source[] = [
      { path: "core/store/a.ts", text: 'import { x } from "../../nodes/b";' },
      { path: "nodes/c.ts", text: 'const m = await import("../lfo/d");\nimport { y } from "../core/store/a";' },
      { path: "library/e.test.ts", text: 'vi.mock("../shell/f", () => ({}));\nimport "./g.css";' },
      { path: "shell/h.ts", text: 'import { z } from "../core/store/a";\nexport { w } from "../lfo/d";' },
    ];
    expect(upwardImports(sources)).toEqual([
      "core/store/a.ts (core): ../../nodes/b",
      "nodes/c.ts (nodes): ../lfo/d",
      "library/e.test.ts (library): ../shell/f",
    ]);
  });

  it("has no import from a later layer", () => {
    const sources = LAYERS.flatMap((layer) => sourcesUnder(join(pageRoot, layer)));
    expect(sources.length).toBeGreaterThan(100);
    expect(upwardImports(sources)).toEqual([]);
  });
});
