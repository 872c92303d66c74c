// A small button with a menu of options: the chosen option's label on the
// button, the menu above or below it (a three-column grid with the class
// "rate-dropdown-grid"). Open state may be held by the caller.
import { memo, useEffect, useRef, useState, type CSSProperties } from "react";
import { createPortal } from "react-dom";
import { Check } from "lucide-react";

export type DropdownOption = { label: string; value: string };

export type DropdownProps = {
  options: readonly DropdownOption[];
  value: string;
  onChange: (value: string) => void;
  label?: string;
  menuClassName?: string;
  isActive?: boolean;
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  dropUp?: boolean;
};

/** The border of the button: open, active, or none. */
export function dropdownBorder(open: boolean, active: boolean): string {
  if (open) return "1px solid var(--node-border, #00f0ff)";
  if (active) return "1px solid var(--node-shadow-glow, rgba(0, 240, 255, 0.5))";
  return "1px solid transparent";
}

function DropdownView(props: DropdownProps) {
  const { options, value, onChange, label, menuClassName, isActive = true, dropUp = true } = props;
  const [ownOpen, setOwnOpen] = useState(false);
  const open = props.open ?? ownOpen;
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<CSSProperties>({});
  const notify = useRef(props.onOpenChange);
  notify.current = props.onOpenChange;

  const change = (next: boolean) => {
    if (props.open === undefined) setOwnOpen(next);
    notify.current?.(next);
  };

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node;
      if (button.current?.contains(target) || menu.current?.contains(target)) return;
      change(false);
    };
    document.addEventListener("mousedown", onPress, true);
    return () => document.removeEventListener("mousedown", onPress, true);
    // change reads the latest props through refs and state setters.
  }, [open]);

  const toggle = () => {
    if (!open && button.current) {
      const rect = button.current.getBoundingClientRect();
      setPlace(
        dropUp
          ? { left: rect.left, bottom: window.innerHeight - rect.top + 2, minWidth: Math.max(64, rect.width) }
          : { left: rect.left, top: rect.bottom + 2, minWidth: Math.max(64, rect.width) },
      );
    }
    change(!open);
  };

  const chosen = options.find((o) => o.value === value);
  const grid = menuClassName?.split(" ").includes("rate-dropdown-grid") ?? false;

  return (
    <div className="dropdown nodrag">
      {label && <div className="dropdown-caption">{label}</div>}
      <button
        ref={button}
        type="button"
        className="dropdown-button nodrag"
        style={{ border: dropdownBorder(open, isActive) }}
        onClick={(e) => {
          e.stopPropagation();
          toggle();
        }}
      >
        {chosen ? chosen.label : value}
      </button>
      {open &&
        createPortal(
          <div
            ref={menu}
            className={"dropdown-menu nodrag" + (grid ? " grid" : "") + (menuClassName ? " " + menuClassName : "")}
            style={{ ...place, ...(grid ? { width: 210, minWidth: undefined } : {}) }}
            onMouseDown={(e) => e.stopPropagation()}
          >
            {options.map((option) => (
              <div
                key={option.value}
                className={"dropdown-item" + (option.value === value ? " chosen" : "")}
                onClick={(e) => {
                  e.stopPropagation();
                  onChange(option.value);
                  change(false);
                }}
              >
                <span>{option.label}</span>
                {!grid && option.value === value && <Check size={10} />}
              </div>
            ))}
          </div>,
          document.body,
        )}
    </div>
  );
}

export const Dropdown = memo(DropdownView);
