// Two ways to pick a theme: a colour dot for node headers and a labelled
// button. Both open the same list, drawn into the document body above
// everything else, and report the chosen id; the caller sends it on.
import { useRef, useState, type CSSProperties, type MouseEvent, type ReactNode, type RefObject } from "react";
import { createPortal } from "react-dom";
import { ChevronDown } from "lucide-react";
import { getThemeColor, getThemeLabel } from "./themeManager";
import { useAvailableThemes } from "./useThemeManager";
import { useOutsideClick } from "../../core/useOutsideClick";

type Position = { top: number; left: number };

// The list of themes, read only while it is open: a closed selector (one in
// every node header) holds no copy of it.
function ThemeList(props: { listRef: RefObject<HTMLDivElement | null>; position: Position; value: string; onPick: (id: string) => void }) {
  const themes = useAvailableThemes();
  return createPortal(
    <div ref={props.listRef} className="theme-dropdown nodrag patch-scrollbar" style={props.position}>
      {themes.map((theme) => (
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

function ThemeDropdown(props: {
  value: string;
  onChange: (id: string) => void;
  onOpenChange?: (open: boolean) => void;
  className: string;
  style?: CSSProperties;
  title?: string;
  children: ReactNode;
}) {
  const [open, setOpen] = useState(false);
  const [position, setPosition] = useState<Position>({ top: 0, left: 0 });
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const notify = useRef(props.onOpenChange);
  notify.current = props.onOpenChange;

  const change = (next: boolean) => {
    setOpen(next);
    notify.current?.(next);
  };

  useOutsideClick(open, [button, list], () => change(false));

  const toggle = (event: MouseEvent) => {
    event.stopPropagation();
    if (!open && button.current) {
      const rect = button.current.getBoundingClientRect();
      setPosition({ top: rect.bottom + 2, left: rect.left });
    }
    change(!open);
  };

  return (
    <>
      <button
        ref={button}
        type="button"
        className={props.className + " nodrag"}
        style={props.style}
        title={props.title}
        onClick={toggle}
      >
        {props.children}
      </button>
      {open && (
        <ThemeList
          listRef={list}
          position={position}
          value={props.value}
          onPick={(id) => {
            props.onChange(id);
            change(false);
          }}
        />
      )}
    </>
  );
}

export function CompactThemeSelector(props: {
  value?: string;
  onChange: (id: string) => void;
  size?: number;
  onOpenChange?: (open: boolean) => void;
}) {
  const size = props.size ?? 22;
  const color = props.value ? getThemeColor(props.value) : "#888";
  return (
    <ThemeDropdown
      value={props.value ?? ""}
      onChange={props.onChange}
      onOpenChange={props.onOpenChange}
      className="compact-theme-selector"
      style={{ width: size, height: size }}
      title={props.value ? getThemeLabel(props.value) : "Select Theme"}
    >
      <span className="theme-dot" style={{ background: color, width: size / 2, height: size / 2 }} />
    </ThemeDropdown>
  );
}

export function ThemeSelector(props: {
  value?: string;
  onChange: (id: string) => void;
  width?: number | string;
  height?: number | string;
}) {
  return (
    <ThemeDropdown
      value={props.value ?? ""}
      onChange={props.onChange}
      className="theme-selector"
      style={{ width: props.width ?? 120, height: props.height }}
    >
      <span className="theme-selector-label">{props.value ? getThemeLabel(props.value) : "Select Theme"}</span>
      <ChevronDown size={12} />
    </ThemeDropdown>
  );
}
