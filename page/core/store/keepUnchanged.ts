// A document the native side sends again carries mostly what the page already
// shows. These helpers keep the objects the page holds wherever the new ones
// say the same, so that React, the store's selectors and the graph library
// see what did not change as unchanged and redo nothing for it.

/** Structural equality of JSON-like values: plain objects, arrays and primitives. */
export function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return Number.isNaN(a) && Number.isNaN(b);
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const other = b as unknown[];
    if (a.length !== other.length) return false;
    for (let i = 0; i < a.length; i++) if (!sameValue(a[i], other[i])) return false;
    return true;
  }
  // Anything but plain objects (sets, typed arrays) is equal only to itself.
  const proto = Object.getPrototypeOf(a);
  if ((proto !== Object.prototype && proto !== null) || proto !== Object.getPrototypeOf(b)) return false;
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  const keys = Object.keys(left);
  if (keys.length !== Object.keys(right).length) return false;
  for (const key of keys) if (!Object.hasOwn(right, key) || !sameValue(left[key], right[key])) return false;
  return true;
}

/**
 * The map with the record objects of `previous` where the new ones are equal;
 * `previous` itself when every record and the set of ids are unchanged.
 */
export function keepUnchangedRecords<T>(previous: Record<string, T>, next: Record<string, T>): Record<string, T> {
  const kept: Record<string, T> = {};
  let allKept = Object.keys(previous).length === Object.keys(next).length;
  for (const [id, record] of Object.entries(next)) {
    const before = Object.hasOwn(previous, id) ? previous[id] : undefined;
    if (before !== undefined && sameValue(before, record)) kept[id] = before;
    else {
      kept[id] = record;
      allKept = false;
    }
  }
  return allKept ? previous : kept;
}

type CanvasItem = { id: string; [field: string]: unknown };

// Fields the graph library adds to what it shows: its measurements always (and
// the canvas's estimates that stand in for them), and flags that read the
// same when absent.
const LIBRARY_FIELDS = new Set(["measured", "handles", "initialWidth", "initialHeight"]);
const OFF_WHEN_ABSENT = new Set(["selected", "dragging"]);

/**
 * Whether the canvas's item shows what the incoming one describes: every
 * field of the incoming one is equal, and the canvas's item has nothing more
 * than the library's measurements (and selection or drag flags that are off).
 */
export function showsSame(shown: CanvasItem, incoming: CanvasItem): boolean {
  for (const [key, value] of Object.entries(incoming)) if (!sameValue(shown[key], value)) return false;
  for (const [key, value] of Object.entries(shown)) {
    if (Object.hasOwn(incoming, key) || LIBRARY_FIELDS.has(key)) continue;
    if (OFF_WHEN_ABSENT.has(key) && (value === false || value === undefined)) continue;
    return false;
  }
  return true;
}

/**
 * The incoming list, with the shown item of the same id wherever it shows the
 * same; the shown list itself when that holds for every item, in its order.
 */
export function keepUnchangedItems<T extends CanvasItem>(shown: readonly T[], incoming: readonly T[]): T[] {
  const byId = new Map<string, T>();
  for (const item of shown) byId.set(item.id, item);
  let allKept = shown.length === incoming.length;
  const kept = incoming.map((item, i) => {
    const before = byId.get(item.id);
    if (before !== undefined && showsSame(before, item)) {
      if (shown[i] !== before) allKept = false;
      return before;
    }
    allKept = false;
    return item;
  });
  return allKept ? (shown as T[]) : kept;
}
