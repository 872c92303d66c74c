// The slot list at the left edge of the canvas area: pick, add, remove,
// rename, reorder (by dragging rows), clear, pin and theme slots. It only
// reports what the user did; the page frame's handlers act on it. It always
// wears the "midnight" theme, whatever theme the page has.
import { useEffect, useRef, useState, type DragEvent, type KeyboardEvent, type MouseEvent } from "react";
import { AnimatePresence, motion } from "framer-motion";
import { Check, Eraser, Eye, GripVertical, Pencil, Plus, Trash2, X } from "lucide-react";
import { getThemeColor } from "../../library/themes/themeManager";
import { ThemeSelector } from "../../library/themes/ThemeSelector";
import type { SlotState } from "../../core/store/records";
import { activeNameLook, rowLook } from "./rowLook";
import "./slotSidebar.css";

export const SIDEBAR_WIDTH = 240;
export const SLOT_DRAG_TYPE = "application/slot-sidebar";

/** What the list reports; the page frame acts on it. */
export interface SlotSidebarHandlers {
  onSlotSelect(id: string): void;
  onSlotAdd(): void;
  onSlotRemove(id: string): void;
  onSlotRename(id: string, name: string): void;
  onSlotMove(from: number, to: number): void;
  onSlotClear(id: string): void;
  onSlotToggleVisibility(id: string): void;
  onSlotThemeChange(id: string, theme: string): void;
}

export interface SlotSidebarProps extends SlotSidebarHandlers {
  isOpen: boolean;
  slots: SlotState[];
  activeSlotId: string | null;
}

const spring = { type: "spring", stiffness: 500, damping: 30 } as const;

function RowButton(props: {
  title: string;
  icon: typeof Eye;
  color?: string;
  disabled?: boolean;
  onClick: () => void;
}) {
  const Icon = props.icon;
  return (
    <button
      type="button"
      className="slot-row-button"
      title={props.title}
      disabled={props.disabled}
      style={props.color ? { color: props.color } : undefined}
      onClick={(event: MouseEvent) => {
        event.stopPropagation();
        props.onClick();
      }}
    >
      <Icon size={13} strokeWidth={1.75} />
    </button>
  );
}

export function SlotSidebar(props: SlotSidebarProps) {
  const { isOpen, slots, activeSlotId } = props;
  const [editing, setEditing] = useState<{ id: string; draft: string } | null>(null);
  const [dragIndex, setDragIndex] = useState<number | null>(null);
  const [overIndex, setOverIndex] = useState<number | null>(null);
  const nameField = useRef<HTMLInputElement>(null);

  // The name field takes the focus with its text selected when rename mode begins.
  const editingId = editing?.id;
  useEffect(() => {
    if (editingId === undefined) return;
    nameField.current?.focus();
    nameField.current?.select();
  }, [editingId]);

  const confirmRename = () => {
    if (!editing) return;
    const name = editing.draft.trim();
    if (name !== "") props.onSlotRename(editing.id, name);
    setEditing(null);
  };

  const onNameKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") confirmRename();
    else if (event.key === "Escape") setEditing(null);
  };

  const endDrag = () => {
    setDragIndex(null);
    setOverIndex(null);
  };

  const carriesSlot = (event: DragEvent) => event.dataTransfer.types.includes(SLOT_DRAG_TYPE);

  return (
    <div
      className={"slot-sidebar" + (isOpen ? " open" : "")}
      data-theme="midnight"
      style={{ width: SIDEBAR_WIDTH, transform: isOpen ? "none" : `translateX(-${SIDEBAR_WIDTH}px)` }}
    >
      <div className="slot-sidebar-header">
        <span className="slot-sidebar-title">SLOTS</span>
        <button type="button" className="slot-row-button slot-add" title="Add Slot" onClick={props.onSlotAdd}>
          <Plus size={15} strokeWidth={2} />
        </button>
      </div>
      <div className="slot-sidebar-list">
        <AnimatePresence initial={false}>
          {slots.map((slot, index) => {
            const active = slot.id === activeSlotId;
            const renaming = editing?.id === slot.id;
            const color = getThemeColor(slot.theme ?? "");
            const look = rowLook({ color, active, themed: !!slot.theme, dropTarget: overIndex === index && dragIndex !== index });
            return (
              <motion.div
                key={slot.id}
                layout
                className="slot-row-motion"
                initial={{ opacity: 0, x: -20 }}
                animate={{ opacity: dragIndex === index ? 0.5 : 1, x: 0, scale: active ? 1.02 : 1 }}
                exit={{ opacity: 0, x: -20, transition: { duration: 0.2 } }}
                transition={{ ...spring, layout: { duration: 0.2 } }}
                whileTap={renaming ? undefined : { scale: 0.95 }}
              >
                <div
                  className={"slot-row" + (active ? " active" : "")}
                  data-slot-id={slot.id}
                  style={look}
                  draggable={!renaming}
                  onClick={() => {
                    if (!renaming) props.onSlotSelect(slot.id);
                  }}
                  onDragStart={(event) => {
                    if (renaming) {
                      event.preventDefault();
                      return;
                    }
                    event.dataTransfer.setData(SLOT_DRAG_TYPE, String(index));
                    event.dataTransfer.effectAllowed = "move";
                    setDragIndex(index);
                  }}
                  onDragOver={(event) => {
                    if (!carriesSlot(event)) return;
                    event.preventDefault();
                    event.dataTransfer.dropEffect = "move";
                    if (overIndex !== index) setOverIndex(index);
                  }}
                  onDragLeave={(event) => {
                    if (!event.currentTarget.contains(event.relatedTarget as Node | null) && overIndex === index) setOverIndex(null);
                  }}
                  onDrop={(event) => {
                    if (!carriesSlot(event)) return;
                    event.preventDefault();
                    const from = Number.parseInt(event.dataTransfer.getData(SLOT_DRAG_TYPE), 10);
                    endDrag();
                    if (Number.isInteger(from) && from !== index) props.onSlotMove(from, index);
                  }}
                  onDragEnd={endDrag}
                >
                  <div className="slot-row-line">
                    <span className="slot-grip" onClick={(event) => event.stopPropagation()}>
                      <GripVertical size={13} />
                    </span>
                    {renaming ? (
                      <>
                        <input
                          ref={nameField}
                          className="slot-name-field"
                          value={editing.draft}
                          onChange={(event) => setEditing({ id: slot.id, draft: event.target.value })}
                          onKeyDown={onNameKey}
                          onClick={(event) => event.stopPropagation()}
                        />
                        <RowButton title="Confirm" icon={Check} color="#4ade80" onClick={confirmRename} />
                        <RowButton title="Cancel" icon={X} color="#f87171" onClick={() => setEditing(null)} />
                      </>
                    ) : (
                      <>
                        <span className="slot-name" style={active ? activeNameLook(color) : undefined}>
                          {slot.name ?? ""}
                        </span>
                        <RowButton
                          title="Show Track"
                          icon={Eye}
                          color={slot.alwaysVisible ? color : undefined}
                          onClick={() => props.onSlotToggleVisibility(slot.id)}
                        />
                        <RowButton title="Rename" icon={Pencil} onClick={() => setEditing({ id: slot.id, draft: slot.name ?? "" })} />
                        <RowButton title="Clear slot contents" icon={Eraser} color="#fbbf24" onClick={() => props.onSlotClear(slot.id)} />
                        <RowButton
                          title="Delete slot"
                          icon={Trash2}
                          color="#f87171"
                          disabled={slots.length <= 1}
                          onClick={() => props.onSlotRemove(slot.id)}
                        />
                      </>
                    )}
                  </div>
                  {!renaming && (
                    <div className="slot-row-theme" onClick={(event) => event.stopPropagation()}>
                      <ThemeSelector value={slot.theme} width={204} onChange={(theme) => props.onSlotThemeChange(slot.id, theme)} />
                    </div>
                  )}
                </div>
              </motion.div>
            );
          })}
        </AnimatePresence>
      </div>
    </div>
  );
}
