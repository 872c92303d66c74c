// The middle of an LFO or envelope node: the curve canvas with the preset
// overlay over it, the side panels around it, and two envelope behaviours:
// auto-zoom while the envelope's end is dragged, and taking over anchors the
// native side recomputed after a stage change.
import { memo, useCallback, useEffect, useRef, useState, type RefObject } from "react";
import type { Anchor } from "../curveMath";
import { notePointsSent, useLfoRecord } from "../lfoStore";
import { PresetOverlay } from "../PresetOverlay";
import type { LfoLogic } from "../useLfoLogic";
import { EnvCanvasSvg, LfoCanvasSvg } from "./LfoCanvas";
import { LfoLeftSidebar, LfoRightPanel } from "./LfoSidePanels";
import { autoZoomLength, envZoom } from "./editorRules";
import { writeLfoProp } from "./lfoProps";
import { useNodeWindowEvent } from "./windowEvent";

export type LfoBodyProps = Pick<
  LfoLogic,
  | "anchors"
  | "setAnchors"
  | "selectedIndices"
  | "lassoRect"
  | "setDrawMode"
  | "setDrawTabActive"
  | "svgRef"
  | "handleBgMouseDown"
  | "handleMouseDown"
  | "playheadCircleRef"
  | "playheadLineRef"
  | "morphedLut"
> & {
  nodeId: string;
  isPresetOpen: boolean;
  setIsPresetOpen: (open: boolean) => void;
  presetSaveMode: boolean;
  canvasContainerRef: RefObject<HTMLDivElement | null>;
};

function LfoBodyView(props: LfoBodyProps) {
  const { nodeId, anchors, setAnchors, setDrawTabActive } = props;
  const record = useLfoRecord(nodeId);
  const showAnchors = record?.showAnchors !== false;
  const gridX = record?.gridX ?? 4;
  const gridY = record?.gridY ?? 4;
  const drawMode = record?.drawMode ?? "GATE";
  const env = (record?.nodeMode ?? "LFO") === "ENV";
  const envLength = record?.envLength ?? 2.5;
  const zoom = env ? envZoom(envLength) : 1;
  const [drawTabActive, setDrawTab] = useState(false);
  const autoZoomEnabled = useRef(false);

  const onDrawTabChange = useCallback(
    (active: boolean) => {
      setDrawTab(active);
      setDrawTabActive(active);
    },
    [setDrawTabActive],
  );

  useEffect(() => {
    const up = () => {
      autoZoomEnabled.current = false;
    };
    window.addEventListener("mouseup", up);
    return () => window.removeEventListener("mouseup", up);
  }, []);

  // Dragging the envelope's end past its length lengthens it; never shortens.
  const lengthRef = useRef(envLength);
  lengthRef.current = envLength;
  useEffect(() => {
    if (!env || !autoZoomEnabled.current || anchors.length < 2) return;
    const next = autoZoomLength(anchors, lengthRef.current);
    if (next > lengthRef.current) writeLfoProp(nodeId, "envLength", next);
  }, [anchors, env, nodeId]);

  // The native side's curve after a stage change is newer than any document
  // that came before it, also one the canvas has not shown yet: that
  // document, shown later, leaves the curve as it is.
  useNodeWindowEvent<{ nodeId: string; anchors: Anchor[] }>("envAnchorsUpdated", nodeId, (d) => {
    if (!env || !Array.isArray(d.anchors)) return;
    notePointsSent(nodeId, d.anchors);
    setAnchors(d.anchors);
  });

  const canvas = {
    anchors,
    morphedLut: props.morphedLut,
    showAnchors,
    gridX,
    gridY,
    selectedIndices: props.selectedIndices,
    lassoRect: props.lassoRect,
    svgRef: props.svgRef,
    handleBgMouseDown: props.handleBgMouseDown,
    handleMouseDown: props.handleMouseDown,
    playheadCircleRef: props.playheadCircleRef,
    playheadLineRef: props.playheadLineRef,
  };

  return (
    <div className="lfo-middle-row">
      <div className="lfo-main-body nodrag" onMouseDown={(e) => e.stopPropagation()}>
        <div className="lfo-canvas-container" ref={props.canvasContainerRef}>
          <PresetOverlay
            nodeId={nodeId}
            isEnvMode={env}
            isOpen={props.isPresetOpen}
            initialSaveMode={props.presetSaveMode}
            onClose={() => props.setIsPresetOpen(false)}
          />
          {env ? (
            <EnvCanvasSvg {...canvas} zoom={zoom} envLength={envLength} autoZoomEnabled={autoZoomEnabled} />
          ) : (
            <LfoCanvasSvg {...canvas} drawTabActive={drawTabActive} drawMode={drawMode} theme={record?.theme} />
          )}
        </div>
        <LfoLeftSidebar
          nodeId={nodeId}
          env={env}
          anchors={anchors}
          setAnchors={setAnchors}
          setDrawMode={props.setDrawMode}
          onDrawTabChange={onDrawTabChange}
          autoZoomEnabled={autoZoomEnabled}
        />
      </div>
      <LfoRightPanel nodeId={nodeId} />
    </div>
  );
}

export const LfoBody = memo(LfoBodyView);
