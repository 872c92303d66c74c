// The canvas menu: a box at the pointer that stays inside the window, items
// and dividers, and a theme list beside the item that has one. A click on an
// enabled item runs it and closes the menu; a press outside the menu and its
// theme list, or Escape, closes it.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useAvailableThemes } from "../../library/themes/useThemeManager";
import { fitMenu, fitSubmenu } from "./menuLayout";
import type { XY } from "./geometry";

export type MenuItem = {
  label?: string;
  onClick?: () => void;
  /** A separator line. */
  divider?: boolean;
  disabled?: boolean;
  /** "theme": the item opens the list of themes. */
  submenu?: "theme";
  onThemeSelect?: (themeId: string) => void;
};

export interface ContextMenuProps {
  /** Client coordinates of the pointer. */
  x: number;
  y: number;
  items: MenuItem[];
  onClose: () => void;
}

const view = () => ({ width: window.innerWidth, height: window.innerHeight });

export function ContextMenu({ x, y, items, onClose }: ContextMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState<XY>({ x, y });
  const [submenu, setSubmenu] = useState<{ item: MenuItem; top: number } | null>(null);
  const [listPosition, setListPosition] = useState<XY | null>(null);
  const themes = useAvailableThemes();
  const close = useRef(onClose);
  close.current = onClose;

  useLayoutEffect(() => {
    const box = menu.current?.getBoundingClientRect();
    setPosition(box ? fitMenu({ x, y }, box, view()) : { x, y });
  }, [x, y, items.length]);

  useLayoutEffect(() => {
    if (!submenu || !menu.current || !list.current) {
      setListPosition(null);
      return;
    }
    const box = menu.current.getBoundingClientRect();
    setListPosition(fitSubmenu(box, submenu.top, list.current.getBoundingClientRect(), view()));
  }, [submenu, position]);

  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node;
      if (menu.current?.contains(target) || list.current?.contains(target)) return;
      close.current();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close.current();
    };
    document.addEventListener("mousedown", onPress, true);
    window.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress, true);
      window.removeEventListener("keydown", onKey);
    };
  }, []);

  return createPortal(
    <>
      <div
        ref={menu}
        className="canvas-menu"
        style={{ left: position.x, top: position.y }}
        onContextMenu={(event) => event.preventDefault()}
      >
        {items.map((item, index) => {
          if (item.divider) return <div key={index} className="canvas-menu-divider" />;
          const enabled = !item.disabled;
          return (
            <div
              key={index}
              className={"canvas-menu-item" + (enabled ? "" : " disabled")}
              onMouseEnter={(event) => {
                if (item.submenu && enabled) setSubmenu({ item, top: event.currentTarget.getBoundingClientRect().top });
                else setSubmenu(null);
              }}
              onClick={() => {
                if (!enabled || item.submenu) return;
                item.onClick?.();
                onClose();
              }}
            >
              <span>{item.label}</span>
              {item.submenu && <span className="canvas-menu-arrow">▶</span>}
            </div>
          );
        })}
      </div>
      {submenu && (
        <div
          ref={list}
          className="canvas-menu canvas-menu-themes patch-scrollbar"
          style={listPosition ? { left: listPosition.x, top: listPosition.y } : { left: -9999, top: 0, visibility: "hidden" }}
        >
          {themes.map((theme) => (
            <div
              key={theme.id}
              className="canvas-menu-item"
              onClick={() => {
                submenu.item.onThemeSelect?.(theme.id);
                onClose();
              }}
            >
              <span className="theme-dot" style={{ background: theme.color }} />
              <span>{theme.label}</span>
            </div>
          ))}
        </div>
      )}
    </>,
    document.body,
  );
}
