// The canvas's connection behaviour: which ends may be linked, the line
// colour while dragging, the nodes that must not glow as ends, the
// placeholder nodes offered for a new macro, LFO or last touched parameter,
// the page event a finished connection becomes, and disconnecting with Alt.
// The page draws no edge itself: the native side's next document and edges
// show the result.
import { useCallback, useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from "react";
import type { Connection, Edge, IsValidConnection, Node, OnConnectStartParams } from "@xyflow/react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { lfoRecord } from "../../core/bridge/stateDocument";
import { useAppStore } from "../../core/store/useAppStore";
import type { KnobState, MacroState, PageNodeType } from "../../core/store/records";
import {
  RESTING_LINE_COLOR,
  VIRTUAL_KNOB_ID,
  VIRTUAL_LFO_ID,
  VIRTUAL_MACRO_ID,
  connectionLineColor,
  edgeDeletion,
  edgesAtHandle,
  isPlaceholderId,
  isValidConnection,
  lastTouchedName,
  placeholdersFor,
  routeConnection,
  type PageEvent,
} from "./connections";
import { alreadyConnected } from "./flow";

export interface GraphInteractionsOptions {
  /** The nodes on the canvas. */
  nodes: Node[];
  edges: Edge[];
  /** Changes the canvas's node list. */
  setNodes: (change: (nodes: Node[]) => Node[]) => void;
  /** Sends a connection's page event (the canvas adds what placing a new node needs). */
  send?: (name: string, payload: object) => void;
}

const sendEvent = (event: PageEvent) => sendToJuce(event.name, event.payload);

function withoutPlaceholders<T>(map: Record<string, T>): Record<string, T> {
  const next = { ...map };
  for (const id of [VIRTUAL_MACRO_ID, VIRTUAL_LFO_ID, VIRTUAL_KNOB_ID]) delete next[id];
  return next;
}

export function useGraphInteractions({ nodes, edges, setNodes, send: sendWith }: GraphInteractionsOptions) {
  const [lineColor, setLineColor] = useState(RESTING_LINE_COLOR);
  const latest = useRef({ nodes, edges, sendWith });
  latest.current = { nodes, edges, sendWith };
  const send = useCallback((event: PageEvent) => {
    const custom = latest.current.sendWith;
    if (custom) custom(event.name, event.payload as object);
    else sendEvent(event);
  }, []);
  const placeholdersShown = useRef(false);

  const isValid: IsValidConnection = useCallback((connection) => isValidConnection(connection, latest.current.nodes), []);

  const onConnectStart = useCallback(
    (_event: MouseEvent | TouchEvent, { nodeId, handleType }: OnConnectStartParams) => {
      if (!nodeId || !handleType) return;
      const { nodes: current, edges: currentEdges } = latest.current;
      const node = current.find((n) => n.id === nodeId);
      if (!node) return;
      setLineColor(connectionLineColor(node.type, handleType));
      const linked = alreadyConnected(nodeId, handleType, currentEdges);
      const store = useAppStore.getState();
      const type = (node.type ?? null) as PageNodeType | null;
      if (handleType === "source") store.setConnectingSource(nodeId, type, linked);
      else store.setConnectingTarget(nodeId, type, linked);

      const lastTouched = lastTouchedName(window.__lastTouchedParam);
      const offered = placeholdersFor(node, handleType, current, lastTouched);
      if (offered.length === 0) return;
      placeholdersShown.current = true;
      setNodes((list) => [...list.filter((n) => !isPlaceholderId(n.id)), ...(offered as Node[])]);
      if (offered.some((p) => p.id === VIRTUAL_MACRO_ID)) {
        const macro = { label: "Macro", value: 0.5 } as MacroState;
        const lfo = { ...lfoRecord({}), label: "LFO", freeRate: 0.25, presets: [] };
        useAppStore.setState((s) => ({
          macros: { ...s.macros, [VIRTUAL_MACRO_ID]: macro },
          lfos: { ...s.lfos, [VIRTUAL_LFO_ID]: lfo },
        }));
      }
      if (offered.some((p) => p.id === VIRTUAL_KNOB_ID)) {
        const value = typeof window.__lastTouchedValue === "number" ? window.__lastTouchedValue : 0.5;
        const knob = { label: lastTouched ?? "", value } as KnobState;
        useAppStore.setState((s) => ({ knobs: { ...s.knobs, [VIRTUAL_KNOB_ID]: knob } }));
      }
    },
    [setNodes],
  );

  const onConnect = useCallback((connection: Connection) => {
    const routing = routeConnection(connection, latest.current.nodes);
    if (routing.kind === "event") send(routing.event);
    else if (routing.kind === "missing") console.error("[Interactions] ❌ Source or Target node not found in local state!");
  }, [send]);

  const onConnectEnd = useCallback(() => {
    setLineColor(RESTING_LINE_COLOR);
    const store = useAppStore.getState();
    store.setConnectingSource(null, null);
    store.setConnectingTarget(null, null);
    if (!placeholdersShown.current) return;
    placeholdersShown.current = false;
    setNodes((list) => list.filter((n) => !isPlaceholderId(n.id)));
    useAppStore.setState((s) => ({
      macros: withoutPlaceholders(s.macros),
      lfos: withoutPlaceholders(s.lfos),
      knobs: withoutPlaceholders(s.knobs),
    }));
  }, [setNodes]);

  const onEdgeClick = useCallback(
    (event: ReactMouseEvent, edge: Edge) => {
      if (event.altKey) send(edgeDeletion(edge));
    },
    [send],
  );

  // Alt and a press on a handle disconnects every edge at that handle and
  // starts no connection: the press is taken before the graph library sees it.
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (!event.altKey || event.button !== 0 || !(event.target instanceof Element)) return;
      const handle = event.target.closest(".react-flow__handle");
      const nodeId = handle?.getAttribute("data-nodeid");
      if (!handle || !nodeId) return;
      event.preventDefault();
      event.stopPropagation();
      const handleType = handle.classList.contains("target") ? "target" : "source";
      const handleId = handle.getAttribute("data-handleid") || null;
      for (const edge of edgesAtHandle(latest.current.edges, nodeId, handleType, handleId)) send(edgeDeletion(edge));
    };
    window.addEventListener("mousedown", onPress, true);
    return () => window.removeEventListener("mousedown", onPress, true);
  }, [send]);

  return { isValidConnection: isValid, onConnectStart, onConnect, onConnectEnd, onEdgeClick, lineColor };
}
