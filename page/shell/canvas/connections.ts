// Connection rules of the canvas: which ends may be linked, the colour of the
// line while dragging, where the placeholder nodes go, and which page event a
// finished connection becomes. Pure; `useGraphInteractions` wires it to the
// graph library.
import { absolutePosition, indexNodes, isComment, type CanvasNode, type XY } from "./geometry";
import { VIRTUAL_KNOB_ID, VIRTUAL_LFO_ID, VIRTUAL_MACRO_ID, isPlaceholderId } from "../../core/store/records";

export { VIRTUAL_KNOB_ID, VIRTUAL_LFO_ID, VIRTUAL_MACRO_ID, isPlaceholderId };

/** Placeholders go on this grid whatever the canvas grid is. */
export const GRID = 200;

export const RESTING_LINE_COLOR = "#b1b1b7";
const BLUE = "#0088ff";
const RED = "#ff0055";

export type ConnectionEnds = {
  source: string | null;
  target: string | null;
  sourceHandle?: string | null;
  targetHandle?: string | null;
};

const isModulator = (type: string | undefined) => type === "macro" || type === "lfoDrawer";

/**
 * Macros and LFOs feed link, knob, macro and LFO nodes; link nodes feed knob,
 * LFO and macro nodes; knobs feed nothing. Placeholders accept anything.
 */
export function isValidConnection(connection: ConnectionEnds, nodes: readonly CanvasNode[]): boolean {
  if (isPlaceholderId(connection.source) || isPlaceholderId(connection.target)) return true;
  const source = nodes.find((n) => n.id === connection.source);
  const target = nodes.find((n) => n.id === connection.target);
  if (!source || !target || source.id === target.id) return false;
  if (isModulator(source.type)) return ["control", "knob", "macro", "lfoDrawer"].includes(target.type ?? "");
  if (source.type === "control") return ["knob", "lfoDrawer", "macro"].includes(target.type ?? "");
  return false;
}

/** Line colour while dragging from a node's handle. */
export function connectionLineColor(nodeType: string | undefined, handleType: "source" | "target"): string {
  if (isModulator(nodeType)) return BLUE;
  if (nodeType === "knob") return RED;
  if (nodeType === "control") return handleType === "source" ? RED : BLUE;
  return RESTING_LINE_COLOR;
}

const cellKey = (x: number, y: number) => `${x},${y}`;
const toGrid = (v: number) => Math.round(v / GRID) * GRID;

/**
 * Cells of the placement grid that nodes cover: each node's absolute position
 * rounded to the grid, the cells its width spans to the right, and every row
 * its height reaches into (measured, else its own, else 150), so that nothing
 * is offered over a tall node's lower part. A comment covers only its own
 * row: nodes may be placed inside it.
 */
export function occupiedCells(nodes: readonly CanvasNode[]): Set<string> {
  const byId = indexNodes(nodes);
  const cells = new Set<string>();
  for (const node of nodes) {
    const at = absolutePosition(node, byId);
    const cx = toGrid(at.x);
    const cy = toGrid(at.y);
    const width = node.measured?.width ?? node.width ?? 150;
    const height = node.measured?.height ?? node.height ?? 150;
    const span = Math.ceil(width / GRID);
    const rows = new Set([cy]);
    if (!isComment(node))
      for (let y = Math.floor(at.y / GRID) * GRID; y < at.y + height; y += GRID) if (y + GRID > at.y) rows.add(y);
    for (const y of rows) for (let i = 0; i < span; i++) cells.add(cellKey(cx + i * GRID, y));
  }
  return cells;
}

function firstFreeBelow(start: XY, occupied: ReadonlySet<string>): XY {
  let y = start.y;
  while (occupied.has(cellKey(start.x, y))) y += GRID;
  return { x: start.x, y };
}

/** Macro placeholder: two grid columns left of the point, moved down past occupied cells. */
export function macroPlacement(from: XY, occupied: ReadonlySet<string>): XY {
  return firstFreeBelow({ x: toGrid(from.x) - 2 * GRID, y: toGrid(from.y) }, occupied);
}

/** Knob placeholder: r grid columns right of the point, moved down past occupied cells. */
export function knobPlacement(from: XY, columns: number, occupied: ReadonlySet<string>): XY {
  return firstFreeBelow({ x: toGrid(from.x) + columns * GRID, y: toGrid(from.y) }, occupied);
}

/** The LFO placeholder sits two columns left of and one row below the macro placeholder. */
export function lfoPlacement(macro: XY): XY {
  return { x: macro.x - 2 * GRID, y: macro.y + GRID };
}

/** Curve the LFO placeholder shows. */
export const PLACEHOLDER_LFO_ANCHORS = [
  { x: 0, y: 0.5, tension: 0.62 },
  { x: 0.25, y: 1, tension: 0.38 },
  { x: 0.5, y: 0.5, tension: 0.62 },
  { x: 0.75, y: 0, tension: 0.38 },
  { x: 1, y: 0.5, tension: 0.62 },
];

export type PlaceholderNode = CanvasNode & {
  selectable: false;
  draggable: false;
  style: Record<string, unknown>;
};

function placeholder(id: string, type: string, position: XY, data: Record<string, unknown>): PlaceholderNode {
  return {
    id,
    type,
    position,
    data,
    selectable: false,
    draggable: false,
    style: { opacity: 0.35, pointerEvents: "all" },
  };
}

/** Whether the window globals name a last touched parameter. */
export function lastTouchedName(name: unknown): string | null {
  if (typeof name !== "string" || name.trim() === "" || name === "None") return null;
  return name;
}

/**
 * The placeholders a connection drag offers: from the target handle of a knob
 * or link node a macro and an LFO to drop on; from the source handle of a
 * macro, LFO or link node a knob for the last touched parameter, when there is one.
 */
export function placeholdersFor(
  start: CanvasNode,
  handleType: "source" | "target",
  nodes: readonly CanvasNode[],
  lastTouched: string | null,
): PlaceholderNode[] {
  const from = absolutePosition(start, indexNodes(nodes));
  if (handleType === "target" && (start.type === "knob" || start.type === "control")) {
    const macro = macroPlacement(from, occupiedCells(nodes));
    return [
      placeholder(VIRTUAL_MACRO_ID, "macro", macro, {}),
      placeholder(VIRTUAL_LFO_ID, "lfoDrawer", lfoPlacement(macro), { __virtual: true, anchors: PLACEHOLDER_LFO_ANCHORS }),
    ];
  }
  if (handleType === "source" && (isModulator(start.type) || start.type === "control") && lastTouched !== null) {
    const columns = start.type === "lfoDrawer" ? 4 : 2;
    const knob = knobPlacement(from, columns, occupiedCells(nodes));
    return [placeholder(VIRTUAL_KNOB_ID, "knob", knob, { paramId: VIRTUAL_KNOB_ID })];
  }
  return [];
}

export type PageEvent = { name: string; payload: Record<string, unknown> };

export type Routing =
  | { kind: "event"; event: PageEvent }
  /** A placeholder that is gone: nothing to send. */
  | { kind: "none" }
  /** An end the canvas does not hold. */
  | { kind: "missing" };

function withHandle(payload: Record<string, unknown>, handle: string | null | undefined) {
  if (handle !== null && handle !== undefined) payload.targetHandle = handle;
  return payload;
}

/** The page event a finished connection becomes. */
export function routeConnection(connection: ConnectionEnds, nodes: readonly CanvasNode[]): Routing {
  const find = (id: string | null) => (id === null ? undefined : nodes.find((n) => n.id === id));
  const ends = [connection.source, connection.target];
  const other = (placeholderId: string) => (connection.source === placeholderId ? connection.target : connection.source);
  const spot = (node: CanvasNode) => ({ x: Math.round(node.position.x), y: Math.round(node.position.y) });

  for (const [id, name] of [
    [VIRTUAL_MACRO_ID, "ADD_MACRO_AND_CONNECT"],
    [VIRTUAL_LFO_ID, "ADD_LFO_AND_CONNECT"],
  ] as const) {
    if (!ends.includes(id)) continue;
    const node = find(id);
    if (!node) return { kind: "none" };
    const payload = withHandle({ ...spot(node), targetId: other(id) }, connection.targetHandle);
    return { kind: "event", event: { name, payload } };
  }

  if (ends.includes(VIRTUAL_KNOB_ID)) {
    const node = find(VIRTUAL_KNOB_ID);
    if (!node) return { kind: "none" };
    const otherId = other(VIRTUAL_KNOB_ID);
    if (find(otherId)?.type === "control")
      return { kind: "event", event: { name: "ADD_LAST_TOUCHED_AND_CONNECT_CONTROL", payload: { ...spot(node), controlId: otherId } } };
    return { kind: "event", event: { name: "ADD_LAST_TOUCHED_AND_CONNECT", payload: { ...spot(node), sourceId: otherId } } };
  }

  const source = find(connection.source);
  const target = find(connection.target);
  if (!source || !target) return { kind: "missing" };
  if (isModulator(source.type) && target.type === "control")
    return {
      kind: "event",
      event: {
        name: "UPDATE_MOD_CONNECTION",
        payload: withHandle({ type: "control", macroId: source.id, controlId: target.id }, connection.targetHandle),
      },
    };
  if (isModulator(source.type) && ["knob", "macro", "lfoDrawer"].includes(target.type ?? ""))
    return {
      kind: "event",
      event: {
        name: "DIRECT_KNOB_CONNECTION",
        payload: withHandle({ sourceId: source.id, targetId: target.id }, connection.targetHandle),
      },
    };
  if (source.type === "control")
    return {
      kind: "event",
      event: {
        name: "UPDATE_KNOB_CONNECTION",
        payload: withHandle({ type: "knob", controlId: source.id, knobId: target.id }, connection.targetHandle),
      },
    };
  return { kind: "none" };
}

/** The edges at one handle of a node: on its source side or its target side, of that handle id when it has one. */
export function edgesAtHandle<E extends { source: string; target: string; sourceHandle?: string | null; targetHandle?: string | null }>(
  edges: readonly E[],
  nodeId: string,
  handleType: "source" | "target",
  handleId: string | null,
): E[] {
  return edges.filter((edge) =>
    handleType === "source"
      ? edge.source === nodeId && (!handleId || edge.sourceHandle === handleId)
      : edge.target === nodeId && (!handleId || edge.targetHandle === handleId),
  );
}

/** The deletion request for one edge. */
export function edgeDeletion(edge: { id: string; source: string; target: string }): PageEvent {
  return { name: "REQUEST_DELETE_ITEMS", payload: { id: edge.id, source: edge.source, target: edge.target } };
}
