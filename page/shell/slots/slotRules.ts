// The slot list's rules, apart from any layout: which slot becomes active when
// one is removed, what a rename sends, how a move reorders the list, and what
// a loaded document's "slotsLoaded" puts into the store.
import type { SlotState } from "../../core/store/records";

export type CanvasViewport = { x: number; y: number; zoom: number };

/**
 * The active slot once `removedId` is gone: unchanged unless the removed slot
 * was active; then the slot that takes its place (the one after it), or the
 * new last slot when it was last. Null when the removal is refused: an unknown
 * id, or the only slot.
 */
export function activeAfterRemove(
  slots: readonly SlotState[],
  removedId: string,
  activeId: string | null,
): { slots: SlotState[]; activeId: string | null } | null {
  const index = slots.findIndex((slot) => slot.id === removedId);
  if (index < 0 || slots.length <= 1) return null;
  const rest = slots.filter((_, i) => i !== index);
  if (removedId !== activeId) return { slots: rest, activeId };
  return { slots: rest, activeId: rest[Math.min(index, rest.length - 1)].id };
}

/** The name a rename sends: the trimmed draft, or null for a blank one. */
export function renamedTo(draft: string): string | null {
  const name = draft.trim();
  return name === "" ? null : name;
}

/** The list with the slot at `from` moved to `to`; null unless both lie in the list and differ. */
export function movedSlots(slots: readonly SlotState[], from: number, to: number): SlotState[] | null {
  const inside = (i: number) => Number.isInteger(i) && i >= 0 && i < slots.length;
  if (!inside(from) || !inside(to) || from === to) return null;
  const next = [...slots];
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved);
  return next;
}

/** The pin's new state: the opposite of the slot's flag (absent counts as off). */
export function toggledVisibility(slot: Pick<SlotState, "alwaysVisible">): boolean {
  return slot.alwaysVisible !== true;
}

export interface LoadedSlots {
  slots: SlotState[];
  activeSlotId: string;
  /** The selected slot's view, when the document gave zoom, x and y. */
  viewport: CanvasViewport | null;
}

const isNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/**
 * What a "slotsLoaded" detail {slots, selectedSlotId, viewport} puts into the
 * page; null for an empty or malformed list, which leaves the page as it was.
 */
export function loadedSlots(detail: unknown): LoadedSlots | null {
  if (typeof detail !== "object" || detail === null) return null;
  const { slots, selectedSlotId, viewport } = detail as { slots?: unknown; selectedSlotId?: unknown; viewport?: unknown };
  if (!Array.isArray(slots) || slots.length === 0) return null;
  if (!slots.every((slot) => typeof slot === "object" && slot !== null && typeof slot.id === "string")) return null;
  const list = slots as SlotState[];
  const selected = typeof selectedSlotId === "string" && selectedSlotId !== "" ? selectedSlotId : list[0].id;
  let view: CanvasViewport | null = null;
  if (typeof viewport === "object" && viewport !== null) {
    const { x, y, zoom } = viewport as Record<string, unknown>;
    if (isNumber(x) && isNumber(y) && isNumber(zoom)) view = { x, y, zoom };
  }
  return { slots: list, activeSlotId: selected, viewport: view };
}
