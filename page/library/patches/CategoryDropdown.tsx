// The drop-down of a record's category (save dialog and edit form). Its list
// is fixed to the window under the button, so the boxes around it do not
// clip it; a click anywhere outside closes it.
import { useRef, useState } from "react";
import { ChevronDown } from "lucide-react";
import { useOutsideClick } from "../../core/useOutsideClick";
import { categoryLabel, RECORD_CATEGORIES } from "./patchRecords";

export function CategoryDropdown(props: {
  value: string;
  onChange: (id: string) => void;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** What the button shows for an id that is none of the categories. */
  unknownLabel: (id: string) => string;
}) {
  const { open, onOpenChange } = props;
  const root = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState({ top: 0, left: 0, width: 0 });

  useOutsideClick(open, [root], () => onOpenChange(false));

  return (
    <div className="patch-category-dropdown" ref={root}>
      <button
        type="button"
        className="patch-input patch-category-button"
        onClick={(event) => {
          const rect = event.currentTarget.getBoundingClientRect();
          setPosition({ top: rect.bottom + 2, left: rect.left, width: rect.width });
          onOpenChange(!open);
        }}
      >
        <span>{categoryLabel(props.value) ?? props.unknownLabel(props.value)}</span>
        <ChevronDown size={14} />
      </button>
      {open && (
        <div className="patch-category-list" role="listbox" style={position}>
          {RECORD_CATEGORIES.map((category) => (
            <div
              key={category.id}
              role="option"
              aria-selected={category.id === props.value}
              className={"patch-category-option" + (category.id === props.value ? " chosen" : "")}
              onClick={() => {
                props.onChange(category.id);
                onOpenChange(false);
              }}
            >
              {category.label}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
