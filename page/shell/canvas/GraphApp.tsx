// The node-graph canvas. It holds the canvas's node and edge lists, shows the
// nodes of the active slot, installs the bridge (useJuceBridge) and the window
// functions `handleNodeAdded` and `refreshEdges`, and turns pointer, menu and
// keyboard input into page events. It hosts the settings dialog and the patch
// browser, whose chosen patch it loads. A loaded document's nodes replace the
// node list; edges come only from `refreshEdges`. Connections are
// useGraphInteractions', drags and comment resizes useNodeMoves'. Only the
// nodes and edges in view, and the nodes a patch picture is being taken of,
// are in the DOM; every node's record stays in the lists and the store, and
// what works on nodes reads their stored sizes (nodeGeometry.ts).
import { useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState, type Ref } from "react";
import { flushSync } from "react-dom";
import {
  Background,
  BackgroundVariant,
  ControlButton,
  Controls,
  ReactFlow,
  SelectionMode,
  applyEdgeChanges,
  applyNodeChanges,
  type Edge,
  type EdgeChange,
  type Node,
  type NodeChange,
  type ReactFlowInstance,
  type Viewport,
  getViewportForBounds,
  useViewport,
} from "@xyflow/react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { callNative } from "../../core/bridge/nativeFunctions";
import { useJuceBridge } from "../../core/bridge/useJuceBridge";
import { receiveSelectedTracks } from "../../core/bridge/systemState";
import { holdStoreUpdatesForTask, useAppStore } from "../../core/store/useAppStore";
import { keepUnchangedItems } from "../../core/store/keepUnchanged";
import { withPlaceholderItems } from "../../core/store/records";
import { GlobalSettings } from "../components/GlobalSettings";
import { PatchBrowser } from "../../library/patches/PatchBrowser";
import { loadPatchPayload, selectedNodeIdsWithMembers, type LoadMode, type PatchRecord } from "../../library/patches/patchRecords";
import { nodeTypes } from "./nodeTypes";
import { CanvasContext, type CanvasActions } from "./canvasContext";
import { ContextMenu, type MenuItem } from "./ContextMenu";
import { HintBar } from "./HintBar";
import { gridStep, isComment, type XY } from "./geometry";
import { newCommentIn, nodeView, nodesForSlot, visibleEdges } from "./graphView";
import { dropMeasuredEstimates, geometryView, nodesArea, withKnownGeometry } from "./nodeGeometry";
import { addedNodeRecords, parseAddedNode, planNodeAdded, withAddedNode } from "./nodeAdded";
import { lastTouchedName } from "./connections";
import { followFrames } from "./commentResize";
import { capturePatchPreview } from "./previewImage";
import { PLACING_EVENTS, arrivedArea, shiftInto, viewportShowing, visibleCanvasRect } from "./placement";
import { reportViewport } from "./viewReports";
import {
  commentBodyAt,
  lassoSelection,
  rowSelection,
  selectedByKind,
  selectedNodes,
  withSelection,
} from "./selection";
import { useGraphInteractions } from "./useGraphInteractions";
import { useNodeMoves } from "./useNodeMoves";
import { showFlow, useCanvasKeyboard } from "./useCanvasKeyboard";
import { useRightButton } from "./useRightButton";

export { gridStep };

const NONE: ReadonlySet<string> = new Set();
const MIN_ZOOM = 0.2;
const MAX_ZOOM = 8;
/** The least height of a comment's header (its title's row), in canvas units. */
const COMMENT_HEADER_HEIGHT = 48;

// The library draws a node it takes for one being dragged wherever it lies.
function drawnWherever(node: Node, drawn: boolean): Node {
  return drawn && !node.dragging ? { ...node, dragging: true } : node;
}

/**
 * Resolves once every node named is in the DOM and shown (the canvas keeps a
 * node hidden until it has measured it), or after some frames without.
 */
function whenDrawn(ids: readonly string[], root: ParentNode, frames = 30): Promise<void> {
  const shown = (id: string) => {
    const element = root.querySelector<HTMLElement>(`.react-flow__node[data-id="${CSS.escape(id)}"]`);
    return element !== null && element.style.visibility !== "hidden";
  };
  const drawn = () => ids.every(shown);
  return new Promise((resolve) => {
    const check = (left: number) => {
      if (drawn() || left === 0) resolve();
      else requestAnimationFrame(() => check(left - 1));
    };
    check(frames);
  });
}

/** What the canvas offers the page around it. */
export interface GraphAppHandle {
  getViewport(): Viewport | null;
  /** Sets the view without reporting it as "VIEWPORT_CHANGED". */
  setViewport(viewport: Viewport): void;
}

export interface GraphAppProps {
  /** The slot whose nodes the canvas shows. */
  activeSlotId: string | null;
  ref?: Ref<GraphAppHandle>;
}

type Lists<T> = [T[], (change: T[] | ((list: T[]) => T[])) => void, () => T[]];

// A list held in React state with a mirror that is current at once, so that
// handlers running one after another within a task all see the latest list.
function useList<T>(): Lists<T> {
  const [list, setList] = useState<T[]>([]);
  const mirror = useRef<T[]>([]);
  const update = useCallback((change: T[] | ((list: T[]) => T[])) => {
    mirror.current = typeof change === "function" ? change(mirror.current) : change;
    setList(mirror.current);
  }, []);
  const read = useCallback(() => mirror.current, []);
  return [list, update, read];
}

/** The zoom controls' picture of fitting the view (the graph library's own). */
function FitViewIcon() {
  return (
    <svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 30">
      <path d="M3.692 4.63c0-.53.4-.938.939-.938h5.215V0H4.708C2.13 0 0 2.054 0 4.63v5.216h3.692V4.631zM27.354 0h-5.2v3.692h5.17c.53 0 .984.4.984.939v5.215H32V4.631A4.624 4.624 0 0027.354 0zm.954 24.83c0 .532-.4.94-.939.94h-5.215v3.768h5.215c2.577 0 4.631-2.13 4.631-4.707v-5.139h-3.692v5.139zm-23.677.94c-.531 0-.939-.4-.939-.94v-5.138H0v5.139c0 2.577 2.13 4.707 4.708 4.707h5.138V25.77H4.631z" />
    </svg>
  );
}

/** The two axes through the canvas origin. */
function CanvasAxes() {
  const { x, y } = useViewport();
  return (
    <>
      <div className="canvas-axis canvas-axis-x" style={{ top: y }} />
      <div className="canvas-axis canvas-axis-y" style={{ left: x }} />
    </>
  );
}

export function GraphApp({ activeSlotId, ref }: GraphAppProps) {
  const [nodes, updateNodes, readNodes] = useList<Node>();
  const [edges, updateEdges, readEdges] = useList<Edge>();
  const instance = useRef<ReactFlowInstance | null>(null);
  const wrapper = useRef<HTMLDivElement>(null);
  const pressedComment = useRef<string | null>(null);
  const [menu, setMenu] = useState<{ client: XY; canvas: XY } | null>(null);
  const [lastTouched, setLastTouched] = useState<string | null>(() => lastTouchedName(window.__lastTouchedParam));

  const grid = gridStep(useAppStore((s) => s.globalSettings.smallGrid));
  const swapped = useAppStore((s) => s.globalSettings.swapMouseButtons === true);
  const edgesOnTop = useAppStore((s) => s.edgesOnTop);
  const flowingEdgeIds = useAppStore((s) => s.flowingEdgeIds);
  const flowingNodeIds = useAppStore((s) => s.flowingNodeIds);
  const comments = useAppStore((s) => s.comments);
  const clickedRow = useAppStore((s) => s.modTableClickedRow);

  // What a new document leaves as it was keeps its objects, so nothing is
  // drawn again for it; what must follow every document all the same counts
  // the documents shown. After the user asked for a comment, the first
  // document that brings a comment the canvas did not have names it as the
  // one just made (not one that a redo, a refresh or a reload brings).
  const commentAsked = useRef(false);
  useJuceBridge({
    setNodes: (next) => {
      const made = commentAsked.current ? newCommentIn(readNodes(), next as Node[]) : null;
      if (made) commentAsked.current = false;
      updateNodes((list) => withKnownGeometry(list, keepUnchangedItems(list, withPlaceholderItems(list, next as Node[]))));
      useAppStore.setState((s) => ({ documentVersion: s.documentVersion + 1, ...(made ? { newCommentId: made } : {}) }));
      showPlaced(true);
      if (made) showNewComment(made);
    },
  });

  // ---- What the graph library gets ----

  const slotNodes = useMemo(() => nodesForSlot(nodes, activeSlotId), [nodes, activeSlotId]);
  const shown = useRef(slotNodes);
  shown.current = slotNodes;
  const activeSlotIdRef = useRef(activeSlotId);
  activeSlotIdRef.current = activeSlotId;
  const readShown = useCallback(() => nodesForSlot(readNodes(), activeSlotIdRef.current), [readNodes]);

  // Nodes drawn wherever they lie: those a patch picture is being taken of.
  const [drawnAnyway, setDrawnAnyway] = useState<ReadonlySet<string>>(NONE);
  const drawnForCaptures = useRef(new Set<Set<string>>());
  // What the library gets for a node stays the same object while the node,
  // the flow highlight and whether it is drawn anyway stay: drawing more
  // nodes for a picture draws none of those already drawn again.
  const nodeViews = useRef(new WeakMap<Node, { flowing: ReadonlySet<string>; drawn: boolean; view: Node }>());
  const viewNodes = useMemo(
    () =>
      slotNodes.map((node) => {
        const drawn = drawnAnyway.has(node.id);
        const known = nodeViews.current.get(node);
        if (known && known.flowing === flowingNodeIds && known.drawn === drawn) return known.view;
        const view = drawnWherever(geometryView(nodeView(node, flowingNodeIds)), drawn);
        nodeViews.current.set(node, { flowing: flowingNodeIds, drawn, view });
        return view;
      }),
    [slotNodes, flowingNodeIds, drawnAnyway],
  );

  const viewEdges = useMemo(() => {
    const parentOf = new Map<string, string>();
    const collapsed = new Set<string>();
    for (const node of slotNodes) {
      if (node.parentId) parentOf.set(node.id, node.parentId);
      if (isComment(node)) {
        const record = Object.hasOwn(comments, node.id) ? comments[node.id] : undefined;
        if (record?.collapsed ?? node.data?.collapsed === true) collapsed.add(node.id);
      }
    }
    return visibleEdges(edges, {
      shown: new Set(slotNodes.map((n) => n.id)),
      slotActive: !!activeSlotId,
      parentOf,
      collapsedComments: collapsed,
      edgesOnTop,
      flowingEdgeIds,
    });
  }, [edges, slotNodes, activeSlotId, comments, edgesOnTop, flowingEdgeIds]);

  const toCanvas = useCallback((client: XY): XY | null => instance.current?.screenToFlowPosition(client) ?? null, []);

  // ---- Nodes the native side places ----

  // The pane's size, and the pixels at its left edge the open slot list hides.
  const paneGeometry = useCallback(() => {
    const pane = wrapper.current?.querySelector(".react-flow")?.getBoundingClientRect();
    // A canvas not laid out shows nothing to place in.
    if (!pane || pane.width <= 0 || pane.height <= 0) return null;
    const sidebar = document.querySelector(".slot-sidebar.open")?.getBoundingClientRect();
    const coveredLeft = sidebar && sidebar.width > 0 && sidebar.left <= pane.left ? Math.max(0, sidebar.right - pane.left) : 0;
    return { size: { width: pane.width, height: pane.height }, coveredLeft };
  }, []);
  const moveView = useCallback((viewport: Viewport) => {
    window.__viewportChangeBlocked = true;
    void instance.current?.setViewport(viewport);
    setTimeout(() => {
      window.__viewportChangeBlocked = false;
    }, 0);
  }, []);

  // After a request that places nodes, the ids the canvas held then: the
  // first nodes to arrive beyond them are the placed ones. They arrive with
  // the native side's notice of a new node (the canvas menu), or with the
  // document that follows the request (every page event that places).
  // Forgotten when they arrive, at the next request, on a slot change, or
  // after a while (a request that placed nothing).
  const awaitingPlaced = useRef<{ known: ReadonlySet<string>; byDocument: boolean; until: number } | null>(null);
  useEffect(() => {
    awaitingPlaced.current = null;
  }, [activeSlotId]);
  const expectPlaced = useCallback(
    (byDocument: boolean) => {
      awaitingPlaced.current = { known: new Set(readNodes().map((n) => n.id)), byDocument, until: Date.now() + 10_000 };
    },
    [readNodes],
  );
  // Placed nodes that landed out of view, wholly or in part, are shown
  // by moving the view, reported as the user's own view changes are. A
  // document gives the canvas its slot's view two frames after it arrives
  // (useSlotHandlers): the view moves after that, from the view then shown.
  const showPlaced = useCallback(
    (fromDocument: boolean) => {
      const awaiting = awaitingPlaced.current;
      if (!awaiting || awaiting.byDocument !== fromDocument) return;
      if (Date.now() > awaiting.until) {
        awaitingPlaced.current = null;
        return;
      }
      if (!arrivedArea(awaiting.known, readShown())) return;
      awaitingPlaced.current = null;
      const reveal = () => {
        const viewport = instance.current?.getViewport();
        const pane = paneGeometry();
        const visible = viewport && pane ? visibleCanvasRect(viewport, pane.size, pane.coveredLeft) : null;
        const area = visible ? arrivedArea(awaiting.known, readShown(), visible) : null;
        const moved = viewport && pane && area ? viewportShowing(viewport, pane.size, area, pane.coveredLeft) : null;
        if (!moved) return;
        moveView(moved);
        reportViewport(moved);
      };
      if (!fromDocument) reveal();
      else requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(reveal)));
    },
    [readShown, paneGeometry, moveView],
  );
  // The view moved as little as it takes for the canvas to show the element
  // whole (from its start, when it is larger), in whole pixels, reported as
  // the user's own view changes are.
  const showInCanvas = useCallback(
    (element: Element) => {
      const viewport = instance.current?.getViewport();
      const pane = wrapper.current?.querySelector(".react-flow")?.getBoundingClientRect();
      const geometry = paneGeometry();
      if (!viewport || !pane || !geometry) return;
      const box = element.getBoundingClientRect();
      const shown = { x: pane.left + geometry.coveredLeft, y: pane.top, width: pane.width - geometry.coveredLeft, height: pane.height };
      const { dx, dy } = shiftInto({ x: box.left, y: box.top, width: box.width, height: box.height }, shown);
      if (dx === 0 && dy === 0) return;
      const whole = (shift: number) => (shift > 0 ? Math.ceil(shift) : Math.floor(shift));
      const moved = { x: viewport.x + whole(dx), y: viewport.y + whole(dy), zoom: viewport.zoom };
      moveView(moved);
      reportViewport(moved);
    },
    [paneGeometry, moveView],
  );
  // A comment just made wholly out of view is never drawn, so its title never
  // shows: the view first moves to its header's start (the comment box then
  // shows its title itself, see CommentNode), once the document's view is given.
  const showNewComment = useCallback(
    (id: string) => {
      const check = () => {
        if (wrapper.current?.querySelector(`.react-flow__node[data-id="${CSS.escape(id)}"]`)) return;
        const nodes = readShown();
        const comment = nodes.find((n) => n.id === id);
        const viewport = instance.current?.getViewport();
        const pane = paneGeometry();
        const area = comment ? nodesArea([comment], nodes) : null;
        if (!area || !viewport || !pane) return;
        const visible = visibleCanvasRect(viewport, pane.size, pane.coveredLeft);
        const header = { ...area, width: Math.min(area.width, visible.width), height: Math.min(area.height, COMMENT_HEADER_HEIGHT) };
        const moved = viewportShowing(viewport, pane.size, header, pane.coveredLeft);
        if (!moved) return;
        moveView(moved);
        reportViewport(moved);
      };
      requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(check)));
    },
    [readShown, paneGeometry, moveView],
  );
  // Sends a page event; for one whose nodes the native side places, the
  // view then follows them.
  const sendPlacing = useCallback(
    (name: string, payload: object) => {
      if (PLACING_EVENTS.has(name)) expectPlaced(true);
      sendToJuce(name, payload);
    },
    [expectPlaced],
  );

  // ---- Native side ----

  useEffect(() => {
    sendToJuce("GET_GLOBAL_SETTINGS", {});
  }, []);

  useEffect(() => {
    window.refreshEdges = (text) => {
      try {
        const parsed = JSON.parse(text);
        if (!Array.isArray(parsed)) throw new TypeError("the edges are not an array");
        updateEdges((list) => keepUnchangedItems(list, parsed as Edge[]));
      } catch (error) {
        console.error("[GraphApp] Failed to refresh edges:", error);
      }
    };
    window.handleNodeAdded = (text) => {
      // The native side announces the nodes of one change one after another
      // in one task: their records reach the store's subscribers as one.
      holdStoreUpdatesForTask();
      try {
        const added = parseAddedNode(text);
        const store = useAppStore.getState();
        const plan = planNodeAdded(added, readShown(), gridStep(store.globalSettings.smallGrid));
        const automation = store.slots.find((slot) => slot.id === activeSlotIdRef.current)?.automation;
        const records = addedNodeRecords(added, store, automation);
        updateNodes((list) => withAddedNode(list, plan.node as Node));
        void callNative("componentAdded", plan.componentAdded);
        if (records) useAppStore.setState(records);
        showPlaced(false);
      } catch (error) {
        console.error("[GraphApp] Failed to handle node added:", error);
      }
    };
    return () => {
      delete window.refreshEdges;
      delete window.handleNodeAdded;
    };
  }, [readShown, updateNodes, updateEdges, showPlaced]);

  useEffect(() => {
    const onTracks = (event: Event) => receiveSelectedTracks((event as CustomEvent).detail);
    const onLastTouched = (event: Event) => {
      const detail = (event as CustomEvent).detail;
      setLastTouched(lastTouchedName(typeof detail === "string" ? detail : window.__lastTouchedParam));
    };
    const onSlotClear = (event: Event) => {
      const slotId = ((event as CustomEvent).detail as { slotId?: unknown } | null)?.slotId;
      if (typeof slotId !== "string" || slotId === "") return;
      const doomed = readNodes().filter((n) => n.data?.slotId === slotId);
      if (doomed.length > 0) sendToJuce("REQUEST_DELETE_ITEMS", { nodes: doomed.map((n) => ({ id: n.id })) });
    };
    window.addEventListener("selectedTracksInfo", onTracks);
    window.addEventListener("lastTouchedChanged", onLastTouched);
    window.addEventListener("slotClearRequest", onSlotClear);
    return () => {
      window.removeEventListener("selectedTracksInfo", onTracks);
      window.removeEventListener("lastTouchedChanged", onLastTouched);
      window.removeEventListener("slotClearRequest", onSlotClear);
    };
  }, [readNodes]);

  // ---- Selection ----

  const selectionKey = slotNodes
    .filter((n) => n.selected)
    .map((n) => n.id)
    .join("\n");
  useEffect(() => {
    const store = useAppStore.getState();
    const current = readShown();
    store.setSelectedNodeIds(selectedByKind(current));
    if (store.globalSettings.autoFlow === true)
      showFlow(
        selectedNodes(current).map((n) => n.id),
        readEdges(),
      );
  }, [selectionKey, readShown, readEdges]);

  useEffect(() => {
    if (!clickedRow) return;
    updateNodes((list) => withSelection(list, rowSelection(list, clickedRow)));
    useAppStore.getState().setModTableClickedRow(null);
  }, [clickedRow, updateNodes]);

  const unselectAll = useCallback(() => updateNodes((list) => withSelection(list, new Set())), [updateNodes]);

  // The comment whose body takes a left press never joins the selection that press starts.
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (event.button !== 0) return;
      const at = toCanvas({ x: event.clientX, y: event.clientY });
      pressedComment.current = at ? commentBodyAt(at, shown.current) : null;
    };
    window.addEventListener("mousedown", onPress, true);
    return () => window.removeEventListener("mousedown", onPress, true);
  }, [toCanvas]);

  // ---- Gestures ----

  const moves = useNodeMoves({ nodes: readShown, updateNodes, toCanvas, grid });
  const interactions = useGraphInteractions({ nodes: slotNodes, edges, setNodes: updateNodes, send: sendPlacing });

  const onNodesChange = useCallback(
    (changes: NodeChange[]) => {
      const kept = moves
        .filterChanges(changes)
        .filter((c) => !(c.type === "select" && c.selected && c.id === pressedComment.current));
      if (kept.length === 0) return;
      const measured = new Set(kept.flatMap((c) => (c.type === "dimensions" ? [c.id] : [])));
      updateNodes((list) => dropMeasuredEstimates(followFrames(applyNodeChanges(kept, list), kept, grid), measured));
    },
    [moves, updateNodes, grid],
  );
  const onEdgesChange = useCallback(
    (changes: EdgeChange[]) => updateEdges((list) => applyEdgeChanges(changes, list)),
    [updateEdges],
  );

  // The save dialog opens at once; the picture is taken once the nodes in it
  // are drawn, those out of view too, a few a frame, and framed by the nodes
  // as they are then: a node selected just before, never drawn, has its
  // measurement only once it is drawn.
  const savePatch = useCallback(() => {
    const current = readShown();
    const ids = selectedNodeIdsWithMembers(current);
    const selection = new Set(selectedNodes(current).map((node) => node.id));
    const root = wrapper.current ?? document;
    // Captures may run side by side (one a save waits for, and a newer one):
    // the nodes drawn anyway are those of every capture still running.
    const drawn = new Set<string>();
    const captures = drawnForCaptures.current;
    const drawAll = () => setDrawnAnyway(new Set([...captures].flatMap((set) => [...set])));
    captures.add(drawn);
    void capturePatchPreview({
      ids,
      // Committed at once: P comes from the keyboard, outside the graph
      // library's events, and a late commit let the picture's first nodes be
      // drawn before the dialog.
      openDialog: () => flushSync(() => useAppStore.getState().openPatchBrowser(null, "save")),
      draw: (part) => {
        for (const id of part) drawn.add(id);
        drawAll();
        return whenDrawn(part, root);
      },
      nodes: () => {
        const now = withSelection(readShown(), selection);
        const inPicture = new Set(ids);
        return { all: now.filter((node) => inPicture.has(node.id)), selected: selectedNodes(now) };
      },
      edges: readEdges,
      root,
      done: () => {
        captures.delete(drawn);
        if (captures.size === 0) setDrawnAnyway(NONE);
        else drawAll();
      },
    });
  }, [readShown, readEdges]);

  useCanvasKeyboard({
    shownNodes: readShown,
    edges: readEdges,
    unselectAll,
    canvasCentre: () => {
      const pane = wrapper.current?.querySelector(".react-flow")?.getBoundingClientRect();
      return pane ? toCanvas({ x: pane.left + pane.width / 2, y: pane.top + pane.height / 2 }) : null;
    },
    savePatch,
    commentRequested: () => (commentAsked.current = true),
    send: sendPlacing,
  });

  // The graph library fits only nodes it has measured, and waits for the
  // rest: a node out of view is never drawn, so never measured. The canvas
  // fits every node of the slot, one never drawn by its estimated size.
  const fitView = useCallback(() => {
    const flow = instance.current;
    const pane = wrapper.current?.querySelector(".react-flow")?.getBoundingClientRect();
    const area = nodesArea(readShown());
    if (!flow || !pane || !area) return;
    void flow.setViewport(getViewportForBounds(area, pane.width, pane.height, MIN_ZOOM, MAX_ZOOM, 0.1));
  }, [readShown]);

  const closeMenu = useCallback(() => setMenu(null), []);
  // The view when the current pan or zoom began.
  const moveStartViewport = useRef<Viewport | null>(null);
  // Panning the graph library does on a pointer drag (the left button, with swapped buttons).
  const [dragPanning, setDragPanning] = useState(false);
  const { lasso, panning: rightPanning } = useRightButton({
    swapped,
    closeMenu,
    openMenu: (client) => setMenu({ client, canvas: toCanvas(client) ?? { x: 0, y: 0 } }),
    lassoSelect: (rect) => {
      const a = toCanvas({ x: rect.x, y: rect.y });
      const b = toCanvas({ x: rect.x + rect.width, y: rect.y + rect.height });
      if (!a || !b) return;
      const hit = lassoSelection(readShown(), { x: a.x, y: a.y, width: b.x - a.x, height: b.y - a.y });
      updateNodes((list) => withSelection(list, hit));
    },
  });

  // While the menu is open the host's selected tracks are asked for again and again.
  useEffect(() => {
    if (!menu) return;
    const timer = setInterval(() => sendToJuce("GET_SELECTED_TRACKS", {}), 500);
    return () => clearInterval(timer);
  }, [menu]);

  const menuItems = (canvas: XY): MenuItem[] => {
    const add = (type: string) => () => {
      expectPlaced(false);
      void callNative("requestAddComponent", { type, x: canvas.x, y: canvas.y });
    };
    const selection = selectedNodes(slotNodes).filter((n) => !isComment(n));
    const items: MenuItem[] = [
      { label: "Add Macro", onClick: add("macro") },
      { label: "Add Control", onClick: add("control") },
      { label: "Add LFO", onClick: add("lfo") },
      { divider: true },
      lastTouched !== null ? { label: `Add ${lastTouched}`, onClick: add("lastTouched") } : { label: "Last Touched", disabled: true },
      { divider: true },
    ];
    if (selection.length > 0) items.push({ label: "Save Patch...", onClick: savePatch });
    items.push({ label: "Load Patch...", onClick: () => useAppStore.getState().openPatchBrowser(canvas, "load") });
    if (selection.length > 0)
      items.push(
        { divider: true },
        {
          label: "Apply theme to selection",
          submenu: "theme",
          onThemeSelect: (theme) => sendToJuce("NODE_THEME_CHANGED", { ids: selection.map((n) => n.id), theme }),
        },
      );
    return items;
  };

  // ---- What the page around the canvas and the nodes use ----

  useImperativeHandle(
    ref,
    () => ({
      getViewport: () => instance.current?.getViewport() ?? null,
      setViewport: moveView,
    }),
    [moveView],
  );

  // One object while the callbacks stay: a new one would draw every comment box again.
  const { commentResizeStarted, commentResizeEnded } = moves;
  const actions = useMemo<CanvasActions>(
    () => ({ commentResizeStarted, commentResizeEnded, showInCanvas }),
    [commentResizeStarted, commentResizeEnded, showInCanvas],
  );

  const showPatchBrowser = useAppStore((s) => s.showPatchBrowser);
  const patchBrowserMode = useAppStore((s) => s.patchBrowserMode);
  const closePatchBrowser = useCallback(() => useAppStore.getState().closePatchBrowser(), []);
  const loadPatch = useCallback(
    (patch: PatchRecord, loadMode: LoadMode) => {
      const store = useAppStore.getState();
      sendPlacing("LOAD_PATCH_DATA", loadPatchPayload(patch.id, store.patchBrowserOrigin, loadMode));
      store.closePatchBrowser();
    },
    [sendPlacing],
  );
  const selectedForPatch = useCallback(() => selectedNodeIdsWithMembers(readShown()), [readShown]);

  const anySelected = selectionKey !== "";
  const nodeSelected = slotNodes.some((n) => n.selected && !isComment(n));

  return (
    <CanvasContext.Provider value={actions}>
      <div ref={wrapper} className={"graph-app" + (rightPanning || dragPanning ? " panning" : "") + (edgesOnTop ? " edges-on-top" : "")}>
        <HintBar anySelected={anySelected} nodeSelected={nodeSelected} lastTouched={lastTouched} />
        <div className="graph-canvas">
          <ReactFlow
            nodes={viewNodes}
            edges={viewEdges}
            nodeTypes={nodeTypes}
            onlyRenderVisibleElements
            onNodesChange={onNodesChange}
            onEdgesChange={onEdgesChange}
            onInit={(flow) => (instance.current = flow as unknown as ReactFlowInstance)}
            onNodeClick={closeMenu}
            onPaneClick={unselectAll}
            onNodeDragStart={moves.onNodeDragStart}
            onNodeDragStop={moves.onNodeDragStop}
            onMoveStart={(event, viewport) => {
              moveStartViewport.current = viewport;
              setDragPanning(event?.type === "mousedown" || event?.type === "touchstart");
            }}
            onMoveEnd={(_event, viewport) => {
              setDragPanning(false);
              // A press of the panning button that moved nothing (a right click) ends a "move" too.
              const start = moveStartViewport.current;
              moveStartViewport.current = null;
              const moved = !start || start.x !== viewport.x || start.y !== viewport.y || start.zoom !== viewport.zoom;
              if (moved && !window.__viewportChangeBlocked) reportViewport(viewport);
            }}
            isValidConnection={interactions.isValidConnection}
            onConnectStart={interactions.onConnectStart}
            onConnect={interactions.onConnect}
            onConnectEnd={interactions.onConnectEnd}
            onEdgeClick={interactions.onEdgeClick}
            connectionLineStyle={{ stroke: interactions.lineColor, strokeWidth: 2 }}
            minZoom={MIN_ZOOM}
            maxZoom={MAX_ZOOM}
            colorMode="dark"
            elevateNodesOnSelect={false}
            snapToGrid={false}
            deleteKeyCode={null}
            selectionKeyCode={null}
            selectionMode={SelectionMode.Partial}
            selectNodesOnDrag
            selectionOnDrag={!swapped}
            panOnDrag={swapped ? true : [2]}
            proOptions={{ hideAttribution: true }}
          >
            <Background variant={BackgroundVariant.Lines} color="#222" gap={grid} />
            <CanvasAxes />
            <Controls showFitView={false}>
              <ControlButton className="react-flow__controls-fitview" onClick={fitView} title="Fit View" aria-label="Fit View">
                <FitViewIcon />
              </ControlButton>
            </Controls>
          </ReactFlow>
        </div>
        {lasso && (
          <div
            className="canvas-lasso"
            style={{
              left: Math.min(lasso.start.x, lasso.end.x),
              top: Math.min(lasso.start.y, lasso.end.y),
              width: Math.abs(lasso.end.x - lasso.start.x),
              height: Math.abs(lasso.end.y - lasso.start.y),
            }}
          />
        )}
        {menu && <ContextMenu x={menu.client.x} y={menu.client.y} items={menuItems(menu.canvas)} onClose={closeMenu} />}
        <GlobalSettings />
        <PatchBrowser
          isOpen={showPatchBrowser}
          initialMode={patchBrowserMode}
          onClose={closePatchBrowser}
          onSelect={loadPatch}
          getSelectedNodeIds={selectedForPatch}
        />
      </div>
    </CanvasContext.Provider>
  );
}
