// Global set-up of the browser tests: builds the page once into a temporary
// folder, for the tests that serve it themselves (see staticPage.ts); removed
// again after the run. The build talks to a stand-in of the outside service
// on 127.0.0.1 (tests/support/serviceStub.ts), started here for the whole run,
// gives the assistant 1.5 s instead of 120 s, and holds the page's store as
// window.__ferruloStore and a way to open the theme editor panel as
// window.__ferruloThemeEditor (pageHooks.ts), so tests can open what only the
// canvas, or nothing, opens.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { build, type InlineConfig } from "vite";
import type { TestProject } from "vitest/node";
import { pageDefines } from "../../pageDefines";
import { startServiceStub } from "../support/serviceStub";

declare module "vitest" {
  export interface ProvidedContext {
    /** Folder of the freshly built page (index.html and the logos). */
    pageDir: string;
    /** Base address of the service stand-in the built page talks to. */
    serviceAddress: string;
  }
}

const pageRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

/** The assistant's time-out in the tests' build. */
export const TEST_ASSISTANT_TIMEOUT_MS = 1_500;

// Vite builds React's development form whenever NODE_ENV is set to anything
// but "production", and the test runner sets it to "test": the page is built
// as it ships, with NODE_ENV set for the build alone.
async function productionBuild(config: InlineConfig): Promise<void> {
  const nodeEnv = process.env.NODE_ENV;
  process.env.NODE_ENV = "production";
  try {
    await build(config);
  } finally {
    if (nodeEnv === undefined) delete process.env.NODE_ENV;
    else process.env.NODE_ENV = nodeEnv;
  }
}

export default async function setup(project: TestProject) {
  const outDir = await mkdtemp(join(tmpdir(), "ferrulo-page-"));
  const service = await startServiceStub();
  try {
    await productionBuild({
      root: pageRoot,
      configFile: join(pageRoot, "vite.config.ts"),
      logLevel: "warn",
      build: { outDir, emptyOutDir: true },
      define: pageDefines({ proxyUrl: service.address, assistantTimeoutMs: TEST_ASSISTANT_TIMEOUT_MS }),
      plugins: [
        {
          name: "ferrulo-test-hooks",
          transformIndexHtml: {
            order: "pre",
            handler: (html) =>
              html.replace("</body>", '<script type="module" src="/tests/browser/pageHooks.ts"></script></body>'),
          },
        },
      ],
    });
  } catch (error) {
    await service.close();
    throw error;
  }
  project.provide("pageDir", outDir);
  project.provide("serviceAddress", service.address);
  return async () => {
    await service.close();
    await rm(outDir, { recursive: true, force: true });
  };
}
