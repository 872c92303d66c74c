// The top bar as laid out in the page: the boxes of the bar, of its items and
// of the canvas area below it, and where the two logos sit, for the tests of
// the built page and of the page the plug-in serves.
import type { Page } from "playwright-core";

export type Box = { name: string; left: number; right: number; top: number; bottom: number };

export function topBarLayout(page: Page): Promise<{ bar: Box; canvasTop: number; items: Box[] }> {
  return page.evaluate(() => {
    const box = (e: Element) => {
      const r = e.getBoundingClientRect();
      return { name: typeof e.className === "string" && e.className ? e.className : e.tagName, left: r.left, right: r.right, top: r.top, bottom: r.bottom };
    };
    const items = [...document.querySelectorAll(".top-bar > *")].map(box).filter((b) => b.right > b.left);
    return { bar: box(document.querySelector(".top-bar")!), canvasTop: box(document.querySelector(".canvas-area")!).top, items };
  });
}

/** The maker logo's height, how far it reaches under the product logo, and how far below the bar's top each logo begins. */
export function logoPlacement(items: Box[]) {
  const maker = items.find((i) => i.name === "maker-logo")!;
  const product = items.find((i) => i.name === "product-logo")!;
  return {
    makerHeight: maker.bottom - maker.top,
    under: maker.right - product.left,
    makerTop: maker.top,
    productHeight: product.bottom - product.top,
  };
}

/**
 * The logos in a bar of one row: the maker logo 60 px high, pulled 74 px
 * under the product logo (less the bar's 15 px gap: 59 px of overlap) and
 * 19 px down from centred in the bar's 49 px above its lower border, so that
 * its top lies (49 - 79) / 2 + 19 = 4 px below the bar's top; the product
 * logo 36 px high.
 */
export const DESIGNED_LOGOS = { makerHeight: 60, under: 74 - 15, makerTop: 4, productHeight: 36 };
