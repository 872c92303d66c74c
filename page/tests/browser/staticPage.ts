// Serves the built page on 127.0.0.1 without the native side, for tests that
// put the bridge double (tests/support/juceDouble.ts) into the page instead:
//
//   const server = await servePage(inject("pageDir"));
//   const page = await openWithDouble(context, server.address);
//   await page.evaluate(() => window.__juceDouble.names());
//
// or, for a whole test file, `pageSession()` (below).
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { join } from "node:path";
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, inject } from "vitest";
import { launchChromium } from "./harness";
import { juceDoubleScript, type JuceDouble, type JuceDoubleOptions } from "../support/juceDouble";

declare global {
  interface Window {
    /** The bridge double the init script puts into the page. */
    __juceDouble: JuceDouble;
  }
}

const FILES: Record<string, [string, string]> = {
  "/": ["index.html", "text/html; charset=utf-8"],
  "/Ferrulo.png": ["Ferrulo.png", "image/png"],
  "/Quorvel_White.png": ["Quorvel_White.png", "image/png"],
};

export type PageServer = { address: string; close: () => Promise<void> };

export async function servePage(dir: string): Promise<PageServer> {
  const server = createServer(async (request, response) => {
    const file = FILES[new URL(request.url ?? "/", "http://localhost").pathname];
    if (!file) {
      response.writeHead(404).end();
      return;
    }
    const body = await readFile(join(dir, file[0]));
    response.writeHead(200, { "Content-Type": file[1], "Cache-Control": "no-store" }).end(body);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    address: `http://127.0.0.1:${port}/`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}

/**
 * A new tab with the bridge double in place of the native side, at the size of
 * the plug-in's window, once the page's top bar is up. `beforeLoad` runs on
 * the tab before the page loads (to listen to its requests, say); `options`
 * go to the double (the native functions it registers).
 */
export async function openWithDouble(
  context: BrowserContext,
  address: string,
  beforeLoad?: (page: Page) => void,
  options?: JuceDoubleOptions,
): Promise<Page> {
  const page = await context.newPage();
  await page.setViewportSize({ width: 1300, height: 747 });
  beforeLoad?.(page);
  await page.addInitScript(juceDoubleScript(options));
  await page.goto(address);
  await page.locator(".top-bar").waitFor();
  return page;
}

export interface PageSession {
  /** A tab as `openWithDouble` opens it; closed after the test. */
  open(options?: JuceDoubleOptions & { beforeLoad?: (page: Page) => void }): Promise<Page>;
  /** Event ids the page sent, in order. */
  names(): Promise<string[]>;
  /** Payloads of the page events with this id, in order. */
  events(eventId: string): Promise<unknown[]>;
}

/**
 * The built page for the tests of one file: serves it and starts Chromium
 * before them, closes each test's page after it and everything at the end.
 *
 *   const session = pageSession();
 *   const page = await session.open({ functions: ["requestAddComponent"] });
 *   expect(await session.events("THEME_CHANGED")).toEqual([{ theme: "ocean" }]);
 */
export function pageSession(): PageSession {
  let server: PageServer | undefined;
  let context: BrowserContext | undefined;
  let page: Page | undefined;

  beforeAll(async () => {
    server = await servePage(inject("pageDir"));
    context = await launchChromium();
  });
  afterAll(async () => {
    await context?.close();
    await server?.close();
  });
  afterEach(async () => {
    await page?.close();
    page = undefined;
  });

  const current = () => {
    if (!page) throw new Error("no page is open");
    return page;
  };
  return {
    async open(options = {}) {
      const { beforeLoad, ...doubleOptions } = options;
      page = await openWithDouble(context!, server!.address, beforeLoad, doubleOptions);
      return page;
    },
    names: () => current().evaluate(() => window.__juceDouble.names()),
    events: (eventId) => current().evaluate((id) => window.__juceDouble.events(id), eventId),
  };
}
