// State and pointer logic of one LFO or envelope curve editor: the edited
// anchors, the selection and lasso, the gestures on the canvas (moving
// anchors, bending segments, painting cells, adding anchors), the footer's
// commands, the morph tables and the playhead. Every curve change goes to the
// native side as "LFO_SHAPE_UPDATE"; the first update of each gesture or
// command is marked as an undo checkpoint, so a whole drag is one undo step.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent as ReactMouseEvent } from "react";
import { sendToJuce } from "../core/bridge/sendToJuce";
import {
  anchorsInRect,
  bendSegment,
  blendMorphTables,
  cellAt,
  flatCurve,
  flipHorizontal,
  flipVertical,
  insertAnchor,
  morphPosition,
  moveAnchors,
  quantizeAnchors,
  segmentHandleLevel,
  type GridRect,
} from "./curveEdits";
import {
  GRID_HEIGHT,
  GRID_WIDTH,
  MORPH_LUT_SIZE,
  getYAtX,
  morphShapes,
  removeAnchors,
  sampleCurve,
  toData,
  toScreen,
  updateActiveCell,
  wrapsEnds,
  type Anchor,
} from "./curveMath";
import { RANDOM_POOL } from "./curveTables";
import { statedCurveOf, updateLfoRecord, useLfoRecord } from "./lfoStore";
import { sameValue } from "../core/store/keepUnchanged";
import { useDocumentVersion } from "./lfoStore";
import { playheadLoop, watchOnScreen, type Playhead } from "./playheadLoop";

export type LfoLogicOptions = {
  // The curve of the node in the editor state document.
  anchors?: Anchor[] | null;
  // The node is an envelope.
  envMode?: boolean;
  // An envelope's horizontal zoom (envLength / 2.5).
  envZoomX?: number;
};

export type DragType = "ANCHOR" | "CONTROL" | "GATE";

type DragState = {
  type: DragType;
  index: number;
  startX: number;
  startY: number;
  initialAnchors: Anchor[];
  // ANCHOR: the anchors that move with the dragged one.
  moved?: ReadonlySet<number>;
  // CONTROL: the handle's level when the button went down; startY is then
  // the pointer's level, not held to the canvas.
  startLevel?: number;
  // GATE (painting):
  baseY?: number;
  lastCell?: number;
  shapeType?: string;
  activeRandomShape?: string;
};

type PointerPos = {
  // In curve units, clamped to the editor's range.
  x: number;
  y: number;
  // The level in curve units, above or below the canvas too.
  level: number;
  // In canvas pixels, and the scale from pixels to grid units.
  px: number;
  py: number;
  scaleX: number;
  scaleY: number;
};

const DOUBLE_CLICK_MS = 300;
const pickRandomShape = () => RANDOM_POOL[Math.floor(Math.random() * RANDOM_POOL.length)];

export function useLfoLogic(nodeId: string, options: LfoLogicOptions = {}) {
  const { anchors: documentAnchors, envMode = false, envZoomX = 1 } = options;

  const record = useLfoRecord(nodeId);
  const randomY = record?.randomY === true;
  const snap = record?.snap === true;
  const gridX = record?.gridX ?? 4;
  const gridY = record?.gridY ?? 4;
  const drawMode = record?.drawMode ?? "GATE";
  const morphSnapshots = record?.morphSnapshots;
  const morphValue = record?.morphValue;
  const showAnchors = record?.showAnchors !== false;

  const [anchors, setAnchorsState] = useState<Anchor[]>(() =>
    documentAnchors && documentAnchors.length >= 2 ? documentAnchors : flatCurve(),
  );
  const [selectedIndices, setSelectedState] = useState<ReadonlySet<number>>(() => new Set());
  const [lassoRect, setLassoRect] = useState<GridRect | null>(null);

  // Gesture handlers run between renders: they read and write these.
  const anchorsRef = useRef(anchors);
  const selectionRef = useRef(selectedIndices);
  const applyAnchors = useCallback((next: Anchor[]) => {
    anchorsRef.current = next;
    setAnchorsState(next);
  }, []);
  const applySelection = useCallback((next: ReadonlySet<number>) => {
    selectionRef.current = next;
    setSelectedState(next);
  }, []);

  const drawTabActive = useRef(false);
  const checkpointPending = useRef(false);
  const dragState = useRef<DragState | null>(null);
  const lassoStart = useRef<{ px: number; py: number } | null>(null);
  const lastBgClick = useRef(0);
  const svgRef = useRef<SVGSVGElement | null>(null);
  const playheadCircleRef = useRef<SVGCircleElement | null>(null);
  const playheadLineRef = useRef<SVGLineElement | null>(null);

  // ---- sending the curve ----

  useEffect(() => {
    sendToJuce("LFO_SHAPE_UPDATE", { nodeId, anchors, isUndoCheckpoint: checkpointPending.current });
    checkpointPending.current = false;
    updateLfoRecord(nodeId, { thumbnailAnchors: anchors });
  }, [nodeId, anchors]);

  // Every document (after every full refresh) puts its curve in place of the
  // edited one. A document that keeps the node as it was brings the same
  // curve object: `syncToDocument` is called for every document the canvas
  // shows (by `DocumentCurveSync`), without drawing the editor again. The
  // count of documents changes before the canvas hands the node its new
  // data: the curve is the one the native side stated last (the document
  // taken in, or an envelope's points sent after it), never the
  // one of the document before, nor a document's older than points that
  // came after it: either, sent back, would be taken for an edit.
  const documentCurve = useRef(documentAnchors);
  documentCurve.current = documentAnchors;
  const syncToDocument = useCallback(() => {
    const curve = statedCurveOf(nodeId) ?? documentCurve.current;
    if (curve && curve.length >= 2 && !sameValue(curve, anchorsRef.current)) applyAnchors(curve);
  }, [nodeId, applyAnchors]);
  const lastDocumentAnchors = useRef(documentAnchors);
  useEffect(() => {
    if (documentAnchors === lastDocumentAnchors.current) return;
    lastDocumentAnchors.current = documentAnchors;
    syncToDocument();
  }, [documentAnchors, syncToDocument]);

  // ---- morph ----

  const snapshotLuts = useMemo(
    () => (morphSnapshots && morphSnapshots.length >= 2 ? morphSnapshots.map((snapshot) => sampleCurve(snapshot, "earlier")) : []),
    [morphSnapshots],
  );
  const morphedLut = useMemo(() => blendMorphTables(snapshotLuts, morphValue ?? 0), [snapshotLuts, morphValue]);

  // With anchors shown, the curve follows the morph between the snapshots,
  // from the edit that moves it: the curve then goes out in the edit's undo
  // step and is stored with it. The editor showing (a page load, a node
  // coming into view) or a document saying again what the page has moves
  // nothing: the curve stored is the one the last edit left (the morph's, or
  // one put in place since), and the native side takes the curve sent on
  // mounting as its own echo.
  const morphShown = useRef({ morphValue, showAnchors, morphSnapshots });
  useEffect(() => {
    const before = morphShown.current;
    morphShown.current = { morphValue, showAnchors, morphSnapshots };
    if (before.morphValue === morphValue && before.showAnchors === showAnchors && sameValue(before.morphSnapshots, morphSnapshots)) return;
    if (!showAnchors || !morphSnapshots || morphSnapshots.length < 2) return;
    const { i0, i1, frac } = morphPosition(morphSnapshots.length, morphValue ?? 0);
    checkpointPending.current = false;
    applyAnchors(morphShapes(morphSnapshots[i0], morphSnapshots[i1], frac));
  }, [morphValue, showAnchors, morphSnapshots, applyAnchors]);

  // ---- settings the gesture handlers read ----

  const live = useRef({ randomY, snap, gridX, gridY, drawMode, envMode, envZoomX, showAnchors, morphedLut });
  live.current = { randomY, snap, gridX, gridY, drawMode, envMode, envZoomX, showAnchors, morphedLut };

  // ---- playhead: drawn by the page's shared loop, outside rendering ----

  const playhead = useRef<Playhead | null>(null);
  const onScreen = useRef(true);
  const drawnOn = useRef<{ circle: Element | null; line: Element | null }>({ circle: null, line: null });
  useLayoutEffect(() => {
    const handle = playheadLoop.register(nodeId, (pos) => {
      const { morphedLut: lut, showAnchors: anchorsShown } = live.current;
      const y =
        lut && !anchorsShown
          ? lut[Math.min(Math.round(pos * (MORPH_LUT_SIZE - 1)), MORPH_LUT_SIZE - 1)]
          : getYAtX(anchorsRef.current, pos);
      const p = toScreen(pos, y);
      const circle = playheadCircleRef.current;
      if (circle) {
        circle.setAttribute("cx", String(p.x));
        circle.setAttribute("cy", String(p.y));
      }
      const line = playheadLineRef.current;
      if (line) {
        line.setAttribute("x1", String(p.x));
        line.setAttribute("x2", String(p.x));
      }
      drawnOn.current = { circle, line };
    });
    handle.setVisible(onScreen.current);
    playhead.current = handle;
    return () => {
      handle.dispose();
      playhead.current = null;
    };
  }, [nodeId]);

  // The playhead's height follows the curve.
  useLayoutEffect(() => {
    playhead.current?.invalidate();
  }, [anchors, morphedLut, showAnchors]);

  // New playhead elements start where the markup puts them; the loop draws
  // only while the canvas is on screen.
  const watched = useRef<{ svg: SVGSVGElement | null; stop: () => void }>({ svg: null, stop: () => {} });
  useLayoutEffect(() => {
    const drawn = drawnOn.current;
    if (drawn.circle !== playheadCircleRef.current || drawn.line !== playheadLineRef.current) playhead.current?.invalidate();
    const svg = svgRef.current;
    if (svg === watched.current.svg) return;
    watched.current.stop();
    const show = (visible: boolean) => {
      onScreen.current = visible;
      playhead.current?.setVisible(visible);
    };
    show(svg !== null);
    watched.current = { svg, stop: svg ? watchOnScreen(svg, show) : () => {} };
  });
  useEffect(
    () => () => {
      watched.current.stop();
      watched.current = { svg: null, stop: () => {} };
    },
    [],
  );

  // ---- pointer ----

  const pointerAt = (clientX: number, clientY: number): PointerPos | null => {
    const svg = svgRef.current;
    if (!svg) return null;
    const rect = svg.getBoundingClientRect();
    const scaleX = rect.width > 0 ? (GRID_WIDTH * live.current.envZoomX) / rect.width : 1;
    const scaleY = rect.height > 0 ? GRID_HEIGHT / rect.height : 1;
    const px = clientX - rect.left;
    const py = clientY - rect.top;
    const d = toData(px * scaleX, py * scaleY);
    const x = live.current.envMode ? Math.max(0, d.x) : Math.min(1, Math.max(0, d.x));
    const y = Math.min(1, Math.max(0, d.y));
    return { x, y, level: d.y, px, py, scaleX, scaleY };
  };

  const paint = (cell: number, targetY: number, baseY: number, shape: string, initial: Anchor[], log: boolean) =>
    updateActiveCell(initial, cell, targetY, live.current.gridX, baseY, shape, log, wrapsEnds(shape));

  const onMove = (e: MouseEvent) => {
    const pos = pointerAt(e.clientX, e.clientY);
    if (!pos) return;
    const settings = live.current;

    const start = lassoStart.current;
    if (start) {
      const rect: GridRect = {
        x: Math.min(start.px, pos.px) * pos.scaleX,
        y: Math.min(start.py, pos.py) * pos.scaleY,
        w: Math.abs(pos.px - start.px) * pos.scaleX,
        h: Math.abs(pos.py - start.py) * pos.scaleY,
      };
      setLassoRect(rect);
      applySelection(anchorsInRect(anchorsRef.current, rect));
      return;
    }

    const drag = dragState.current;
    if (!drag) return;
    if (drag.type === "ANCHOR") {
      const moved = drag.moved ?? new Set([drag.index]);
      applyAnchors(moveAnchors(drag.initialAnchors, moved, pos.x - drag.startX, pos.y - drag.startY, settings));
    } else if (drag.type === "CONTROL") {
      // The handle follows the pointer's vertical movement as far as the segment can bend.
      const level = (drag.startLevel ?? 0) + pos.level - drag.startY;
      applyAnchors(bendSegment(anchorsRef.current, drag.index, level));
    } else {
      if (selectionRef.current.size > 0) applySelection(new Set());
      const cell = cellAt(pos.x, settings.gridX);
      const random = drag.shapeType === "RANDOM";
      const entered = cell !== drag.lastCell;
      if (entered) {
        drag.initialAnchors = anchorsRef.current;
        drag.lastCell = cell;
        if (random) {
          drag.activeRandomShape = pickRandomShape();
          if (settings.randomY) drag.baseY = Math.random();
        }
      }
      const shape = random ? (drag.activeRandomShape ??= pickRandomShape()) : drag.shapeType!;
      const baseY = drag.baseY ?? pos.y;
      const target = random && settings.randomY ? baseY : pos.y;
      applyAnchors(paint(cell, target, baseY, shape, drag.initialAnchors, entered));
    }
  };

  // Window listeners live from a press on the canvas to its release.
  const moveRef = useRef(onMove);
  moveRef.current = onMove;
  const endGesture = useRef<(() => void) | null>(null);
  const beginGesture = () => {
    endGesture.current?.();
    const move = (e: MouseEvent) => moveRef.current(e);
    const up = () => {
      dragState.current = null;
      lassoStart.current = null;
      setLassoRect(null);
      endGesture.current?.();
    };
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", up);
    endGesture.current = () => {
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", up);
      endGesture.current = null;
    };
  };
  useEffect(() => () => endGesture.current?.(), []);

  const handleBgMouseDown = (e: ReactMouseEvent) => {
    e.preventDefault();
    e.stopPropagation();
    const pos = pointerAt(e.clientX, e.clientY);
    if (!pos) return;
    const settings = live.current;
    const current = anchorsRef.current;

    if (drawTabActive.current && (e.shiftKey || settings.drawMode !== "DOT")) {
      applySelection(new Set());
      checkpointPending.current = true;
      const cell = cellAt(pos.x, settings.gridX);
      const random = settings.drawMode === "RANDOM";
      const baseY = random && settings.randomY ? Math.random() : pos.y;
      const shape = random ? pickRandomShape() : settings.drawMode;
      const initial = [...current];
      applyAnchors(paint(cell, baseY, baseY, shape, initial, true));
      dragState.current = {
        type: "GATE",
        index: -1,
        startX: pos.x,
        startY: pos.y,
        initialAnchors: initial,
        baseY,
        lastCell: cell,
        shapeType: settings.drawMode,
        activeRandomShape: random ? shape : undefined,
      };
    } else if (!settings.envMode && Date.now() - lastBgClick.current < DOUBLE_CLICK_MS) {
      lastBgClick.current = 0;
      checkpointPending.current = true;
      const added = insertAnchor(current, pos.x, pos.y);
      const selection = new Set([added.index]);
      applySelection(selection);
      applyAnchors(added.anchors);
      dragState.current = {
        type: "ANCHOR",
        index: added.index,
        startX: pos.x,
        startY: pos.y,
        initialAnchors: added.anchors,
        moved: selection,
      };
    } else {
      lastBgClick.current = Date.now();
      applySelection(new Set());
      lassoStart.current = { px: pos.px, py: pos.py };
    }
    beginGesture();
  };

  const handleMouseDown = (e: ReactMouseEvent, type: "ANCHOR" | "CONTROL", index: number) => {
    e.stopPropagation();
    e.preventDefault();
    checkpointPending.current = true;
    const current = anchorsRef.current;
    if (type === "ANCHOR") {
      let selection = selectionRef.current;
      if (e.ctrlKey || e.metaKey || e.shiftKey) {
        selection = new Set(selection);
        if (selection.has(index)) (selection as Set<number>).delete(index);
        else (selection as Set<number>).add(index);
      } else if (!selection.has(index)) {
        selection = new Set([index]);
      }
      if (selection !== selectionRef.current) applySelection(selection);
      const anchor = current[index];
      if (!anchor) return;
      dragState.current = {
        type,
        index,
        startX: anchor.x,
        startY: anchor.y,
        initialAnchors: current,
        moved: selection.has(index) ? selection : new Set([index]),
      };
    } else {
      const pos = pointerAt(e.clientX, e.clientY);
      const level = segmentHandleLevel(current, index);
      if (!pos || level === null) return;
      dragState.current = {
        type,
        index,
        startX: pos.x,
        startY: pos.level,
        initialAnchors: current,
        startLevel: level,
      };
    }
    beginGesture();
  };

  // ---- commands ----

  const handleClear = () => {
    checkpointPending.current = true;
    applySelection(new Set());
    applyAnchors(flatCurve());
  };

  const handleQuantize = () => {
    checkpointPending.current = true;
    applyAnchors(quantizeAnchors(anchorsRef.current, live.current.gridX, live.current.gridY));
  };

  // A flip goes out at once as its own checkpoint; the update that follows
  // the state change then carries none.
  const sendFlipped = (flipped: Anchor[]) => {
    sendToJuce("LFO_SHAPE_UPDATE", { nodeId, anchors: flipped, isUndoCheckpoint: true });
    checkpointPending.current = false;
    applyAnchors(flipped);
  };
  const handleFlipVertical = () => sendFlipped(flipVertical(anchorsRef.current));
  const handleFlipHorizontal = () => sendFlipped(flipHorizontal(anchorsRef.current));

  // Puts a whole curve in place: a ready-made shape is a discrete edit and
  // marks a checkpoint; a curve the native side worked out (an envelope's
  // stages) joins the step that is open.
  const setAnchors = useCallback(
    (next: Anchor[], checkpoint = false) => {
      if (checkpoint) checkpointPending.current = true;
      applyAnchors(next);
    },
    [applyAnchors],
  );

  const handleDeleteSelected = () => {
    const selection = selectionRef.current;
    if (selection.size === 0) return;
    checkpointPending.current = true;
    applyAnchors(removeAnchors(anchorsRef.current, selection));
    applySelection(new Set());
  };

  const toggleSnap = () => {
    const val = !live.current.snap;
    updateLfoRecord(nodeId, { snap: val });
    sendToJuce("LFO_PROP_CHANGED", { nodeId, prop: "snap", val });
  };

  const setDrawMode = (mode: string) => {
    updateLfoRecord(nodeId, { drawMode: mode });
    sendToJuce("LFO_PROP_CHANGED", { nodeId, prop: "drawMode", val: mode });
  };

  const setDrawTabActive = useCallback((active: boolean) => {
    drawTabActive.current = active;
  }, []);

  return {
    anchors,
    setAnchors,
    syncToDocument,
    gridX,
    gridY,
    selectedIndices,
    lassoRect,
    drawMode,
    setDrawMode,
    setDrawTabActive,
    svgRef,
    handleBgMouseDown,
    handleMouseDown,
    handleClear,
    handleQuantize,
    handleFlipVertical,
    handleFlipHorizontal,
    handleDeleteSelected,
    toggleSnap,
    playheadCircleRef,
    playheadLineRef,
    morphedLut,
  };
}

export type LfoLogic = ReturnType<typeof useLfoLogic>;

/** Calls `onDocument` after every document the canvas shows; draws nothing. */
export function DocumentCurveSync({ onDocument }: { onDocument: () => void }): null {
  const version = useDocumentVersion();
  const seen = useRef(version);
  useEffect(() => {
    if (version === seen.current) return;
    seen.current = version;
    onDocument();
  }, [version, onDocument]);
  return null;
}
