// The square icon button used across the page. It sinks by a pixel while
// pressed; its look comes from the theme's button variables.
import { useState, type ComponentType, type MouseEventHandler } from "react";

export type IconComponent = ComponentType<{ size?: number; strokeWidth?: number }>;

export interface IconButtonProps {
  onClick?: MouseEventHandler<HTMLButtonElement>;
  onMouseDown?: MouseEventHandler<HTMLButtonElement>;
  onMouseUp?: MouseEventHandler<HTMLButtonElement>;
  onMouseLeave?: MouseEventHandler<HTMLButtonElement>;
  icon?: IconComponent;
  label?: string;
  title?: string;
  active?: boolean;
  danger?: boolean;
  disabled?: boolean;
  /** Icon size in pixels. */
  size?: number;
  /** Button size in pixels. */
  buttonSize?: number;
  noBorder?: boolean;
  noBackground?: boolean;
}

export function IconButton({
  onClick,
  onMouseDown,
  onMouseUp,
  onMouseLeave,
  icon: Icon,
  label,
  title,
  active = false,
  danger = false,
  disabled = false,
  size = 18,
  buttonSize = 25,
  noBorder = false,
  noBackground = false,
}: IconButtonProps) {
  const [pressed, setPressed] = useState(false);
  const className = ["icon-button", active && "active", danger && "danger", noBackground && "no-bg"]
    .filter(Boolean)
    .join(" ");
  return (
    <button
      type="button"
      className={className}
      title={title}
      disabled={disabled}
      style={{
        width: buttonSize,
        height: buttonSize,
        transform: pressed ? "translateY(1px)" : undefined,
        ...(noBorder ? { border: "none" } : {}),
      }}
      onClick={disabled ? undefined : onClick}
      onMouseDown={(event) => {
        if (disabled) return;
        setPressed(true);
        onMouseDown?.(event);
      }}
      onMouseUp={(event) => {
        setPressed(false);
        if (!disabled) onMouseUp?.(event);
      }}
      onMouseLeave={(event) => {
        setPressed(false);
        onMouseLeave?.(event);
      }}
    >
      {Icon ? <Icon size={size} strokeWidth={1.5} /> : label}
    </button>
  );
}
