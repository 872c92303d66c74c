// Pictures from the browser tests: a screenshot of one element, checked to
// hold a real picture and written to the folder FERRULO_SHOTS names, when
// set, for a person to look at.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { expect } from "vitest";

export async function shot(page: Page, name: string, selector: string): Promise<void> {
  const picture = await page.locator(selector).screenshot();
  expect(picture.length).toBeGreaterThan(1000);
  const folder = process.env.FERRULO_SHOTS;
  if (folder) {
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, `${name}.png`), picture);
  }
}
