// The page's own edit menu on text fields, in place of the browser's: Cut,
// Copy, Paste and Select All. Edits go through the field's own value setter
// followed by "input" and "change" events, so the component that owns the
// field sees them.
import { useEffect, useState } from "react";
import { isTextField } from "./textTargets";

type Field = HTMLInputElement | HTMLTextAreaElement;
type Menu = { x: number; y: number; field: Field };

function setFieldValue(field: Field, value: string) {
  const prototype = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(prototype, "value")!.set!.call(field, value);
  field.dispatchEvent(new Event("input", { bubbles: true }));
  field.dispatchEvent(new Event("change", { bubbles: true }));
}

function selection(field: Field): [number, number] {
  // Fields without a caret (some input types) count as wholly selected.
  const start = field.selectionStart ?? 0;
  const end = field.selectionEnd ?? field.value.length;
  return [start, end];
}

export function replaceSelection(field: Field, text: string) {
  const [start, end] = selection(field);
  setFieldValue(field, field.value.slice(0, start) + text + field.value.slice(end));
  const caret = start + text.length;
  field.setSelectionRange?.(caret, caret);
}

async function copy(field: Field) {
  const [start, end] = selection(field);
  await navigator.clipboard?.writeText(field.value.slice(start, end));
}

async function cut(field: Field) {
  await copy(field);
  replaceSelection(field, "");
}

async function paste(field: Field) {
  const text = await navigator.clipboard?.readText();
  if (typeof text === "string") replaceSelection(field, text);
}

function ignoreFailure(action: Promise<void>) {
  action.catch((error) => console.warn("[TextContextMenu]", error));
}

export function TextContextMenu() {
  const [menu, setMenu] = useState<Menu | null>(null);

  useEffect(() => {
    const onContextMenu = (event: MouseEvent) => {
      if (!isTextField(event.target)) return;
      event.preventDefault();
      setMenu({ x: event.clientX, y: event.clientY, field: event.target });
    };
    const close = () => setMenu(null);
    window.addEventListener("contextmenu", onContextMenu);
    window.addEventListener("click", close);
    return () => {
      window.removeEventListener("contextmenu", onContextMenu);
      window.removeEventListener("click", close);
    };
  }, []);

  if (!menu) return null;
  const items: [string, () => void][] = [
    ["Cut", () => ignoreFailure(cut(menu.field))],
    ["Copy", () => ignoreFailure(copy(menu.field))],
    ["Paste", () => ignoreFailure(paste(menu.field))],
    ["Select All", () => menu.field.select()],
  ];
  return (
    <div className="text-menu" style={{ left: menu.x, top: menu.y }} onMouseDown={(event) => event.preventDefault()}>
      {items.map(([label, action]) => (
        <div
          key={label}
          className="text-menu-item"
          onClick={() => {
            menu.field.focus();
            action();
          }}
        >
          {label}
        </div>
      ))}
    </div>
  );
}
