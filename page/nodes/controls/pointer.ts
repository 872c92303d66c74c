// Follows one mouse press to its release on the window, so a drag keeps
// working when the pointer leaves the widget.

export type PointerMove = { x: number; y: number; shiftKey: boolean };

export function followPointer(onMove: (move: PointerMove) => void, onRelease: () => void): void {
  const move = (event: MouseEvent) => onMove({ x: event.clientX, y: event.clientY, shiftKey: event.shiftKey });
  const up = () => {
    window.removeEventListener("mousemove", move);
    window.removeEventListener("mouseup", up);
    onRelease();
  };
  window.addEventListener("mousemove", move);
  window.addEventListener("mouseup", up);
}

/** Keeps a key typed in a field away from the canvas's shortcuts. */
export function keepKeyInField(event: { stopPropagation(): void; nativeEvent: Event }): void {
  event.stopPropagation();
  event.nativeEvent.stopImmediatePropagation?.();
}
