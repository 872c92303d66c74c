// A window CustomEvent meant for one node: the handler gets the detail only
// when its nodeId matches.
import { useEffect, useRef } from "react";

export function useNodeWindowEvent<D extends { nodeId?: unknown }>(name: string, nodeId: string, handler: (detail: D) => void): void {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => {
    const listener = (e: Event) => {
      const detail = (e as CustomEvent).detail as D | null | undefined;
      if (detail && typeof detail === "object" && detail.nodeId === nodeId) latest.current(detail);
    };
    window.addEventListener(name, listener);
    return () => window.removeEventListener(name, listener);
  }, [name, nodeId]);
}
