// Global set-up of the browser tests: builds the page once into a temporary
// folder, for the tests that serve it themselves (see staticPage.ts); removed
// again after the run.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import type { TestProject } from "vitest/node";

declare module "vitest" {
  export interface ProvidedContext {
    /** Folder of the freshly built page (index.html and the logos). */
    pageDir: string;
  }
}

const pageRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

export default async function setup(project: TestProject) {
  const outDir = await mkdtemp(join(tmpdir(), "ferrulo-page-"));
  await build({
    root: pageRoot,
    configFile: join(pageRoot, "vite.config.ts"),
    logLevel: "warn",
    build: { outDir, emptyOutDir: true },
  });
  project.provide("pageDir", outDir);
  return async () => {
    await rm(outDir, { recursive: true, force: true });
  };
}
