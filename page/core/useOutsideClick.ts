// Closing a list or menu on a click elsewhere: while `active`, a click whose
// target lies outside every given element calls `onOutside`. The click is
// seen in the capture phase, before anything on the page can stop it.
import { useEffect, useRef, type RefObject } from "react";

export function useOutsideClick(active: boolean, inside: RefObject<Element | null>[], onOutside: () => void): void {
  const latest = useRef({ inside, onOutside });
  latest.current = { inside, onOutside };
  useEffect(() => {
    if (!active) return;
    const onClick = (event: MouseEvent) => {
      const target = event.target as Node;
      if (latest.current.inside.some((ref) => ref.current?.contains(target))) return;
      latest.current.onOutside();
    };
    document.addEventListener("click", onClick, true);
    return () => document.removeEventListener("click", onClick, true);
  }, [active]);
}
