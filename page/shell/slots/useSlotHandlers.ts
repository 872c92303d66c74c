// The slot list's handlers, owned by the page frame: each changes the store at
// once and tells the native side, which answers with its next document. Also
// takes the slot list out of every loaded document ("slotsLoaded").
import { useEffect, useMemo, type RefObject } from "react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { useAppStore } from "../../core/store/useAppStore";
import { sameValue } from "../../core/store/keepUnchanged";
import type { GraphAppHandle } from "../canvas/GraphApp";
import type { SlotSidebarHandlers } from "./SlotSidebar";
import { isOlderView, viewReportMark, viewsReportedSince } from "../canvas/viewReports";
import { activeAfterRemove, loadedSlots, movedSlots, renamedTo, toggledVisibility, type CanvasViewport } from "./slotRules";

export function slotHandlers(canvas: RefObject<GraphAppHandle | null>): SlotSidebarHandlers {
  const store = () => useAppStore.getState();
  return {
    onSlotSelect(id) {
      // The view being left goes with the event; the native side keeps it in that slot.
      const viewport = canvas.current?.getViewport() ?? null;
      store().setActiveSlotId(id);
      sendToJuce(
        "SLOT_SELECTED",
        viewport ? { slotId: id, viewport: { x: viewport.x, y: viewport.y, zoom: viewport.zoom } } : { slotId: id },
      );
    },
    onSlotAdd() {
      sendToJuce("ADD_SLOT", {});
    },
    onSlotRemove(id) {
      const { slots, activeSlotId } = store();
      const next = activeAfterRemove(slots, id, activeSlotId);
      if (!next) return;
      if (next.activeId !== activeSlotId) store().setActiveSlotId(next.activeId);
      store().removeSlot(id);
      sendToJuce("SLOT_REMOVED", { slotId: id });
    },
    onSlotRename(id, draft) {
      const name = renamedTo(draft);
      if (name === null || !store().slots.some((slot) => slot.id === id)) return;
      store().updateSlot(id, { name });
      sendToJuce("SLOT_RENAMED", { slotId: id, name });
    },
    onSlotMove(from, to) {
      const next = movedSlots(store().slots, from, to);
      if (!next) return;
      const slotIds = next.map((slot) => slot.id);
      store().reorderSlots(slotIds);
      sendToJuce("SLOTS_REORDERED", { slotIds });
    },
    onSlotClear(id) {
      window.dispatchEvent(new CustomEvent("slotClearRequest", { detail: { slotId: id } }));
    },
    onSlotToggleVisibility(id) {
      const slot = store().slots.find((s) => s.id === id);
      if (!slot) return;
      const alwaysVisible = toggledVisibility(slot);
      store().updateSlot(id, { alwaysVisible });
      sendToJuce("SLOT_VISIBILITY_CHANGED", { slotId: id, alwaysVisible });
    },
    onSlotThemeChange(id, theme) {
      if (!store().slots.some((slot) => slot.id === id)) return;
      store().updateSlot(id, { theme });
      sendToJuce("SLOT_THEME_CHANGED", { slotId: id, theme });
    },
  };
}

/**
 * The handlers for the slot list, and the "slotsLoaded" listener: a document's
 * slots replace the list, its selected slot (or the first) becomes active, and
 * its view is given to the canvas two frames later without being reported back,
 * unless it is the page's own older view coming back (`isOlderView`) or the
 * page reports a view of its own in the meantime.
 */
export function useSlotHandlers(canvas: RefObject<GraphAppHandle | null>): SlotSidebarHandlers {
  useEffect(() => {
    // Of documents arriving close together, the last one's view is the one given.
    let frame = 0;
    // The slot shown, the view last given for it and the reports made since.
    let shownSlot: string | null = null;
    let given: CanvasViewport | null = null;
    let mark = viewReportMark();
    const onLoaded = (event: Event) => {
      try {
        const loaded = loadedSlots((event as CustomEvent).detail);
        if (!loaded) return;
        // A list equal to the shown one keeps its object, so that nothing is drawn again for it.
        const held = useAppStore.getState().slots;
        useAppStore.setState({ slots: sameValue(held, loaded.slots) ? held : loaded.slots, activeSlotId: loaded.activeSlotId });
        const viewport = loaded.viewport;
        if (!viewport) return;
        if (loaded.activeSlotId !== shownSlot) shownSlot = loaded.activeSlotId;
        else if (isOlderView(viewport, given, viewsReportedSince(mark))) return;
        given = viewport;
        mark = viewReportMark();
        const givenAt = mark;
        cancelAnimationFrame(frame);
        frame = requestAnimationFrame(() => {
          frame = requestAnimationFrame(() => {
            if (viewReportMark() === givenAt) canvas.current?.setViewport(viewport);
          });
        });
      } catch (error) {
        console.error("[App] Failed to load slots:", error);
      }
    };
    window.addEventListener("slotsLoaded", onLoaded);
    return () => {
      window.removeEventListener("slotsLoaded", onLoaded);
      cancelAnimationFrame(frame);
    };
  }, [canvas]);
  return useMemo(() => slotHandlers(canvas), [canvas]);
}
