// Two ways to pick a theme: a colour dot for node headers and a labelled
// button. Both open the same list, drawn into the document body above
// everything else, and report the chosen id; the caller sends it on.
import { useEffect, useRef, useState, type CSSProperties, type MouseEvent, type RefObject } from "react";
import { createPortal } from "react-dom";
import { ChevronDown } from "lucide-react";
import { getAvailableThemes, getThemeColor, getThemeLabel, type ThemeSummary } from "./themeManager";

type Position = { top: number; left: number };

function useThemeDropdown(onOpenChange?: (open: boolean) => void) {
  const [open, setOpen] = useState(false);
  const [position, setPosition] = useState<Position>({ top: 0, left: 0 });
  const [themes, setThemes] = useState<ThemeSummary[]>(getAvailableThemes);
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const notify = useRef(onOpenChange);
  notify.current = onOpenChange;

  const change = (next: boolean) => {
    setOpen(next);
    notify.current?.(next);
  };

  useEffect(() => {
    const refresh = () => setThemes(getAvailableThemes());
    window.addEventListener("themesUpdated", refresh);
    return () => window.removeEventListener("themesUpdated", refresh);
  }, []);

  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: globalThis.MouseEvent) => {
      const target = event.target as Node;
      if (button.current?.contains(target) || list.current?.contains(target)) return;
      change(false);
    };
    document.addEventListener("click", closeOutside, true);
    return () => document.removeEventListener("click", closeOutside, true);
  }, [open]);

  const toggle = (event: MouseEvent) => {
    event.stopPropagation();
    if (!open && button.current) {
      const rect = button.current.getBoundingClientRect();
      setPosition({ top: rect.bottom + 2, left: rect.left });
    }
    change(!open);
  };

  return { open, position, themes, button, list, toggle, close: () => change(false) };
}

function ThemeList(props: {
  value: string;
  themes: ThemeSummary[];
  position: Position;
  listRef: RefObject<HTMLDivElement | null>;
  onPick: (id: string) => void;
}) {
  return createPortal(
    <div
      ref={props.listRef}
      className="theme-dropdown nodrag patch-scrollbar"
      style={{ top: props.position.top, left: props.position.left }}
    >
      {props.themes.map((theme) => (
        <div
          key={theme.id}
          className={"theme-dropdown-row" + (theme.id === props.value ? " current" : "")}
          onClick={(event) => {
            event.stopPropagation();
            props.onPick(theme.id);
          }}
        >
          <span className="theme-dot" style={{ background: theme.color, boxShadow: `0 0 4px ${theme.color}` }} />
          <span className="theme-dropdown-label">{theme.label}</span>
        </div>
      ))}
    </div>,
    document.body,
  );
}

export function CompactThemeSelector(props: {
  value?: string;
  onChange: (id: string) => void;
  size?: number;
  onOpenChange?: (open: boolean) => void;
}) {
  const size = props.size ?? 22;
  const dropdown = useThemeDropdown(props.onOpenChange);
  const color = props.value ? getThemeColor(props.value) : "#888";
  return (
    <>
      <button
        ref={dropdown.button}
        type="button"
        className="compact-theme-selector nodrag"
        style={{ width: size, height: size }}
        title={props.value ? getThemeLabel(props.value) : "Select Theme"}
        onClick={dropdown.toggle}
      >
        <span className="theme-dot" style={{ background: color, width: size / 2, height: size / 2 }} />
      </button>
      {dropdown.open && (
        <ThemeList
          value={props.value ?? ""}
          themes={dropdown.themes}
          position={dropdown.position}
          listRef={dropdown.list}
          onPick={(id) => {
            props.onChange(id);
            dropdown.close();
          }}
        />
      )}
    </>
  );
}

export function ThemeSelector(props: {
  value?: string;
  onChange: (id: string) => void;
  width?: number | string;
  height?: number | string;
}) {
  const dropdown = useThemeDropdown();
  const style: CSSProperties = { width: props.width ?? 120, height: props.height };
  return (
    <>
      <button ref={dropdown.button} type="button" className="theme-selector nodrag" style={style} onClick={dropdown.toggle}>
        <span className="theme-selector-label">{props.value ? getThemeLabel(props.value) : "Select Theme"}</span>
        <ChevronDown size={12} />
      </button>
      {dropdown.open && (
        <ThemeList
          value={props.value ?? ""}
          themes={dropdown.themes}
          position={dropdown.position}
          listRef={dropdown.list}
          onPick={(id) => {
            props.onChange(id);
            dropdown.close();
          }}
        />
      )}
    </>
  );
}
