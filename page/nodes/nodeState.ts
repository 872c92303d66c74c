// Store selectors the canvas nodes share: each returns a plain value, so a
// node re-renders only when what it shows changes.
import { useEffect, useRef } from "react";
import { useUpdateNodeInternals } from "@xyflow/react";
import { useAppStore } from "../core/store/useAppStore";
import type { PageNodeType } from "../core/store/records";
import { isValidSource, isValidTarget } from "./handleGlow";

export const useFlowing = (id: string) => useAppStore((s) => s.flowingNodeIds.has(id));

/** The glow class of a node's target handle during a connection drag ("" for none). */
export function useTargetGlow(id: string, type: PageNodeType, glowClass: string): string {
  return useAppStore((s) =>
    s.connectingNodeId !== id && !s.connectingAlreadyConnected.has(id) && isValidTarget(s.connectingSourceType, type) ? glowClass : "",
  );
}

/** The glow class of a node's source handle during a connection drag ("" for none). */
export function useSourceGlow(id: string, type: PageNodeType, glowClass: string): string {
  return useAppStore((s) =>
    s.connectingNodeId !== id && !s.connectingAlreadyConnected.has(id) && isValidSource(s.connectingTargetType, type) ? glowClass : "",
  );
}

/** Whether edges are drawn over nodes; the node re-measures its handles when that changes. */
export function useEdgesOnTop(id: string): boolean {
  const edgesOnTop = useAppStore((s) => s.edgesOnTop);
  const updateNodeInternals = useUpdateNodeInternals();
  const measuredWith = useRef(edgesOnTop);
  useEffect(() => {
    // The canvas measures a new node itself; only a change needs a new measure.
    if (measuredWith.current === edgesOnTop) return;
    measuredWith.current = edgesOnTop;
    updateNodeInternals(id);
  }, [edgesOnTop, id, updateNodeInternals]);
  return edgesOnTop;
}
