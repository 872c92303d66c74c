// The LFO or envelope node on the canvas: its connection handles, header,
// curve editor and footer around one editor logic. The native side's live
// values for the node arrive through window.handleLfoPropUpdate, which puts
// them into the record of the node they name, whether that node is mounted
// (in view) or not, and its sync division through window.setLfoRate.
import { memo, useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { Handle, Position, type NodeProps } from "@xyflow/react";
import { sendOncePerDocument } from "../../core/bridge/sendOncePerDocument";
import { useEdgesOnTop, useFlowing, useSourceGlow, useTargetGlow } from "../../nodes/nodeState";
import type { Anchor } from "../curveMath";
import { updateLfoRecord, useLfoRecord } from "../lfoStore";
import { DocumentCurveSync, useLfoLogic } from "../useLfoLogic";
import { LfoBody } from "./LfoBody";
import { LfoFooter } from "./LfoFooter";
import { LfoHeader, type PresetMode } from "./LfoHeader";
import { envZoom } from "./editorRules";
import { EnvStageHandlesWithoutRows, StageHandleLookProvider, TARGET_COLOR, type StageHandleLook } from "./envStageHandles";
import "./lfoDrawer.css";

export type LfoPropUpdate = { nodeId?: string; prop: string; val: unknown };

window.handleLfoPropUpdate = (text: string) => {
  let update: LfoPropUpdate;
  try {
    update = JSON.parse(text) as LfoPropUpdate;
  } catch (err) {
    console.error("Failed to parse LFO prop update from JUCE:", err);
    return;
  }
  if (update && typeof update.nodeId === "string" && update.nodeId) applyLfoPropUpdate(update.nodeId, update);
};

// A sync division ("rate") changed on the native side, also by an undo or a
// redo: {id, rate}, the id the LFO node's. A message that names a node with
// a record updates that record; one that names no node changes nothing.
window.setLfoRate = (text: string) => {
  try {
    const message = JSON.parse(text) as { id?: unknown; rate?: unknown } | null;
    if (typeof message !== "object" || message === null || typeof message.rate !== "string")
      throw new TypeError("expected an object with a rate text");
    if (typeof message.id === "string" && message.id !== "") updateLfoRecord(message.id, { rate: message.rate });
  } catch (error) {
    console.error("[LfoDrawer] Failed to set the LFO rate:", error);
  }
};

/** A live value for one node: the modulated rate and morph go to their target fields. */
export function applyLfoPropUpdate(nodeId: string, { prop, val }: LfoPropUpdate): void {
  if (prop === "freeRate") updateLfoRecord(nodeId, { targetFreeRate: val });
  else if (prop === "morphValue") updateLfoRecord(nodeId, { morphValue: val as number, targetMorphValue: val });
  else updateLfoRecord(nodeId, { [prop]: val });
}

const SOURCE_COLOR = "#0088ff";

// An envelope's stage handles are drawn by its stage rows while they are
// shown (envStageHandles.tsx); the node draws them only when it shows no rows.
function TargetHandles({
  env,
  stageLook,
  rowsShown,
  edgesOnTop,
  glow,
  collapsedInComment,
}: {
  env: boolean;
  stageLook: StageHandleLook;
  rowsShown: boolean;
  edgesOnTop: boolean;
  glow: string;
  collapsedInComment: boolean;
}) {
  const cls = `lfo-handle ${glow}`;
  const style = (extra: CSSProperties): CSSProperties => ({ background: TARGET_COLOR, ...extra });
  if (env) return rowsShown ? null : <EnvStageHandlesWithoutRows look={stageLook} />;
  if (collapsedInComment) {
    return (
      <>
        <Handle id="input" type="target" position={Position.Bottom} className={cls} style={style({})} />
        <Handle id="morph" type="target" position={Position.Left} className={cls} style={style({})} />
      </>
    );
  }
  return (
    <>
      <Handle
        id="input"
        type="target"
        position={Position.Bottom}
        className={cls}
        style={style({ left: 250, bottom: edgesOnTop ? 10 : -2, top: "auto" })}
      />
      <Handle id="morph" type="target" position={Position.Left} className={cls} style={style({ left: edgesOnTop ? 10 : -2 })} />
    </>
  );
}

function LfoDrawerView({ id, data }: NodeProps) {
  const record = useLfoRecord(id);
  const env = (record?.nodeMode ?? "LFO") === "ENV";
  const envLength = record?.envLength ?? 2.5;
  const collapsed = record?.isCollapsed === true;
  const flowing = useFlowing(id);
  const edgesOnTop = useEdgesOnTop(id);
  const inGlow = useTargetGlow(id, "lfoDrawer", "handle-highlight-red");
  const outGlow = useSourceGlow(id, "lfoDrawer", "handle-highlight-blue");
  const [syncOpen, setSyncOpen] = useState(false);
  const [presetMode, setPresetMode] = useState<PresetMode>(null);
  const canvasContainerRef = useRef<HTMLDivElement | null>(null);
  const [canvasContainer, setCanvasContainer] = useState<HTMLElement | null>(null);

  const logic = useLfoLogic(id, {
    anchors: (data?.anchors as Anchor[] | undefined) ?? null,
    envMode: env,
    envZoomX: env ? envZoom(envLength) : 1,
  });

  useEffect(() => sendOncePerDocument("REQUEST_LFO_MOD_VALUES", id, { nodeId: id }), [id]);

  useEffect(() => setCanvasContainer(canvasContainerRef.current), [collapsed]);

  const closeSync = useCallback(() => setSyncOpen(false), []);
  const setPresetOpen = useCallback((open: boolean) => setPresetMode(open ? "load" : null), []);

  const collapsedInComment = data?.collapsedInComment === true;
  const stageLeft = collapsedInComment ? -4 : edgesOnTop ? 0 : -4;
  const stageLook = useMemo(() => ({ className: `lfo-handle ${inGlow}`, left: stageLeft }), [inGlow, stageLeft]);
  const outputHandle = (
    <Handle
      id="output"
      type="source"
      position={Position.Right}
      className={`lfo-handle ${outGlow}`}
      style={{ background: SOURCE_COLOR, ...(collapsedInComment ? {} : { right: edgesOnTop ? 10 : -2, left: "auto" }) }}
    />
  );
  const targets = (
    <TargetHandles
      env={env}
      stageLook={stageLook}
      rowsShown={!collapsedInComment && !collapsed}
      edgesOnTop={edgesOnTop}
      glow={inGlow}
      collapsedInComment={collapsedInComment}
    />
  );
  if (collapsedInComment) {
    return (
      <>
        <DocumentCurveSync onDocument={logic.syncToDocument} />
        {targets}
        {outputHandle}
      </>
    );
  }

  const width = data?.customWidth as number | undefined;
  const height = data?.customHeight as number | undefined;
  const style: CSSProperties = {};
  if (width) style.width = width;
  if (collapsed) style.height = "auto";
  else if (height) style.height = height;

  return (
    <div className={"lfo-module" + (flowing ? " node-flowing" : "")} data-theme={record?.theme || undefined} style={style}>
      <DocumentCurveSync onDocument={logic.syncToDocument} />
      {targets}
      <LfoHeader nodeId={id} presetMode={presetMode} setPresetMode={setPresetMode} onCloseSyncDropdown={closeSync} />
      {!collapsed && (
        <>
          <StageHandleLookProvider value={stageLook}>
            <LfoBody
              nodeId={id}
              isPresetOpen={presetMode !== null}
              setIsPresetOpen={setPresetOpen}
              presetSaveMode={presetMode === "save"}
              canvasContainerRef={canvasContainerRef}
              anchors={logic.anchors}
              setAnchors={logic.setAnchors}
              selectedIndices={logic.selectedIndices}
              lassoRect={logic.lassoRect}
              setDrawMode={logic.setDrawMode}
              setDrawTabActive={logic.setDrawTabActive}
              svgRef={logic.svgRef}
              handleBgMouseDown={logic.handleBgMouseDown}
              handleMouseDown={logic.handleMouseDown}
              playheadCircleRef={logic.playheadCircleRef}
              playheadLineRef={logic.playheadLineRef}
              morphedLut={logic.morphedLut}
            />
          </StageHandleLookProvider>
          <LfoFooter
            nodeId={id}
            syncDropdownOpen={syncOpen}
            setSyncDropdownOpen={setSyncOpen}
            canvasContainer={canvasContainer}
            selectedIndices={logic.selectedIndices}
            toggleSnap={logic.toggleSnap}
            handleQuantize={logic.handleQuantize}
            onFlipHorizontal={logic.handleFlipHorizontal}
            onFlipVertical={logic.handleFlipVertical}
            onDeleteSelected={logic.handleDeleteSelected}
            onClear={logic.handleClear}
          />
        </>
      )}
      {outputHandle}
    </div>
  );
}

export const LfoDrawer = memo(LfoDrawerView);
