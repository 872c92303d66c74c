// Where the canvas menu and its theme list go so that they stay inside the
// window, and accent colours with an alpha part. Pure.
import type { XY } from "./geometry";

type Box = { width: number; height: number };
type View = { width: number; height: number };

/** The menu at the pointer, moved left or up just enough to stay in the window, never past 0. */
export function fitMenu(at: XY, menu: Box, view: View): XY {
  return {
    x: at.x + menu.width > view.width ? Math.max(0, view.width - menu.width) : at.x,
    y: at.y + menu.height > view.height ? Math.max(0, view.height - menu.height) : at.y,
  };
}

/**
 * The theme list beside the menu, at the item's height and 2 px right of the
 * menu; left of the menu when it would cross the right edge; moved up when it
 * would cross the bottom edge.
 */
export function fitSubmenu(menu: { left: number; right: number }, itemTop: number, list: Box, view: View): XY {
  let x = menu.right + 2;
  if (x + list.width > view.width) x = Math.max(0, menu.left - 2 - list.width);
  let y = itemTop;
  if (y + list.height > view.height) y = Math.max(0, view.height - list.height);
  return { x, y };
}

/** A colour with a two-digit hex alpha part, for #rgb, #rrggbb and #rrggbbaa colours; others unchanged. */
export function withAlpha(color: string, alpha: string): string {
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6}|[0-9a-f]{8})$/i.exec(color)?.[1];
  if (!hex) return color;
  const full = hex.length === 3 ? [...hex].map((c) => c + c).join("") : hex.slice(0, 6);
  return `#${full}${alpha}`;
}
