// The frame of the editor page: the update banner, the top bar and the
// workspace with the canvas, the slot list over its left edge and the
// assistant panel, plus the page-wide notices and menus. Owns the slot
// handlers. Starts the theme list and, once the first list has
// arrived, hands the factory themes to the native side.
import { useEffect, useRef } from "react";
import { sendToJuce } from "../core/bridge/sendToJuce";
import { useAppStore } from "../core/store/useAppStore";
import { ControlPanel } from "./components/ControlPanel";
import { UnsavedNotice, UpdateBanner } from "./components/Notices";
import { TextContextMenu } from "./components/TextContextMenu";
import { isEditableTarget } from "./components/textTargets";
import { GraphApp, type GraphAppHandle } from "./canvas/GraphApp";
import { SlotSidebar } from "./slots/SlotSidebar";
import { useSlotHandlers } from "./slots/useSlotHandlers";
import { useThemeManager } from "../library/themes/useThemeManager";
import { FACTORY_THEMES } from "../library/themes/factoryThemes";
import { ChatPanel } from "../library/assistant/ChatPanel";
import { ModTable } from "../nodes/table/ModTable";

/**
 * On Windows the host takes Space as its transport key: outside text fields
 * the page withholds it and passes it on. Whether the press was taken.
 */
export function forwardSpace(event: KeyboardEvent, userAgent = navigator.userAgent): boolean {
  if (!userAgent.includes("Windows") || event.code !== "Space" || isEditableTarget(event.target)) return false;
  event.preventDefault();
  sendToJuce("FORWARD_KEY_TO_REAPER", { key: "Space" });
  return true;
}

export function App() {
  const { loading, initFactoryThemes } = useThemeManager();
  const factorySent = useRef(false);
  const activeSlotId = useAppStore((s) => s.activeSlotId);
  const showChat = useAppStore((s) => s.showChat);
  const slots = useAppStore((s) => s.slots);
  const showSlotSidebar = useAppStore((s) => s.showSlotSidebar);
  const canvas = useRef<GraphAppHandle>(null);
  const slotHandlers = useSlotHandlers(canvas);
  const showModTable = useAppStore((s) => s.showModTable);

  useEffect(() => {
    if (loading || factorySent.current) return;
    factorySent.current = true;
    initFactoryThemes(FACTORY_THEMES);
  }, [loading, initFactoryThemes]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => void forwardSpace(event);
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  return (
    <div className="app">
      <UpdateBanner />
      <ControlPanel />
      <div className="workspace">
        <div className="canvas-area">
          <GraphApp activeSlotId={activeSlotId} ref={canvas} />
          <SlotSidebar isOpen={showSlotSidebar} slots={slots} activeSlotId={activeSlotId} {...slotHandlers} />
        </div>
        <ModTable isOpen={showModTable} />
        <ChatPanel isOpen={showChat} />
      </div>
      <UnsavedNotice />
      <TextContextMenu />
    </div>
  );
}
