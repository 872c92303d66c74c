// The curve canvases of the editor node: `LfoCanvasSvg` over one fixed cycle
// with a drawing cursor, `EnvCanvasSvg` over a time axis stretched by the
// envelope's zoom. Both draw what the editor logic holds and hand presses back.
import { memo, useMemo, type MouseEvent as ReactMouseEvent, type MutableRefObject, type RefObject } from "react";
import { generateLfoPath } from "../../nodes/curvePath";
import { FACTORY_THEMES } from "../../library/themes/factoryThemes";
import { DRAW_MODES } from "../curveTables";
import type { GridRect } from "../curveEdits";
import type { Anchor } from "../curveMath";
import { anchorHandles, canvasCurvePath, envGridLines, lfoGridLines, segmentHandles, type GridLine } from "./editorRules";

export type CanvasProps = {
  anchors: Anchor[];
  morphedLut: Float32Array | null;
  showAnchors: boolean;
  gridX: number;
  gridY: number;
  selectedIndices: ReadonlySet<number>;
  lassoRect: GridRect | null;
  svgRef: RefObject<SVGSVGElement | null>;
  handleBgMouseDown: (e: ReactMouseEvent) => void;
  handleMouseDown: (e: ReactMouseEvent, type: "ANCHOR" | "CONTROL", index: number) => void;
  playheadCircleRef: RefObject<SVGCircleElement | null>;
  playheadLineRef: RefObject<SVGLineElement | null>;
};

const DICE =
  '<rect x="5" y="5" width="22" height="22" rx="4" fill="none" stroke="C" stroke-width="1.5"/>' +
  '<circle cx="11" cy="11" r="2" fill="C"/><circle cx="21" cy="21" r="2" fill="C"/><circle cx="16" cy="16" r="2" fill="C"/>';

/** The CSS cursor of the draw tab: the mode's icon (a die for RANDOM) in the theme's colour. */
export function drawingCursor(drawMode: string, theme: string | undefined): string {
  const themed = FACTORY_THEMES.find((t) => t.id === theme)?.variables?.["--btn-active-text"];
  const colour = themed ?? "#00f0ff";
  let body: string;
  if (drawMode === "RANDOM") body = DICE.replaceAll('"C"', `"${colour}"`);
  else {
    const mode = DRAW_MODES.find((m) => m.id === drawMode);
    const d = mode ? generateLfoPath(mode.anchors, 32, 32, 3, 10) : "";
    body = `<path d="${d}" fill="none" stroke="${colour}" stroke-width="1.5"/>`;
  }
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32">${body}</svg>`;
  return `url("data:image/svg+xml;utf8,${encodeURIComponent(svg)}") 16 16, crosshair`;
}

function GridLines({ lines, zoom }: { lines: GridLine[]; zoom: number }) {
  return (
    <g className="lfo-grid">
      {lines.map((l, i) => (
        <g key={i}>
          <line
            x1={l.x1}
            y1={l.y1}
            x2={l.x2}
            y2={l.y2}
            stroke={`var(--lfo-grid-stroke, ${l.label !== undefined ? "#444" : l.solid ? "#333" : "#222"})`}
            strokeWidth={l.solid ? 2 : 1}
            strokeDasharray={l.solid ? undefined : "4 4"}
            className={l.solid ? "grid-line solid" : "grid-line dashed"}
          />
          {l.label !== undefined && (
            <text
              x={0}
              y={0}
              transform={`translate(${l.x1 + 6 * zoom} ${l.y2 - 8}) scale(${zoom} 1)`}
              fontSize={24}
              fontFamily="monospace"
              fill="#555"
              className="grid-label"
            >
              {l.label}
            </text>
          )}
        </g>
      ))}
    </g>
  );
}

type ShellProps = CanvasProps & {
  env: boolean;
  zoom: number;
  envLength: number;
  cursor: string;
  autoZoomEnabled?: MutableRefObject<boolean>;
};

function CanvasShell(p: ShellProps) {
  const { env, zoom, anchors, showAnchors } = p;
  const path = useMemo(() => canvasCurvePath(anchors, p.morphedLut, showAnchors), [anchors, p.morphedLut, showAnchors]);
  const lines = useMemo(() => (env ? envGridLines(p.envLength) : lfoGridLines(p.gridX, p.gridY)), [env, p.envLength, p.gridX, p.gridY]);
  const segments = useMemo(() => (showAnchors ? segmentHandles(anchors) : []), [anchors, showAnchors]);
  const points = useMemo(() => (showAnchors ? anchorHandles(anchors) : []), [anchors, showAnchors]);
  const anchorW = 24 * zoom;
  const last = anchors.length - 1;

  return (
    <svg
      ref={p.svgRef}
      className={env ? "env-canvas" : "lfo-canvas"}
      viewBox={`0 0 ${1800 * zoom} 482`}
      preserveAspectRatio={env ? "none" : undefined}
      width={370}
      height={97}
      style={{ cursor: p.cursor, display: "block" }}
      onMouseDown={p.handleBgMouseDown}
    >
      <rect x={30} y={30} width={env ? Math.max(1740, 1800 * zoom - 60) : 1740} height={422} fill="var(--bg-app, #080808)" />
      <g>
        <GridLines lines={lines} zoom={zoom} />
        <path
          className="lfo-curve"
          d={path}
          fill="none"
          stroke="var(--node-border, #00f0ff)"
          strokeWidth={env ? 1.5 : 6}
          vectorEffect={env ? "non-scaling-stroke" : undefined}
          strokeLinecap="round"
          strokeLinejoin="round"
          style={{ filter: "drop-shadow(0 0 4px var(--node-shadow-glow, rgba(0,240,255,0.3)))" }}
        />
      </g>
      {segments.map((h) =>
        env ? (
          <ellipse
            key={`s${h.index}`}
            className="segment-handle"
            cx={h.x + 5}
            cy={h.y}
            rx={12 * zoom}
            ry={12}
            fill="var(--lfo-control-fill, #ccc)"
            stroke="var(--lfo-control-stroke, #555)"
            strokeWidth={2}
            vectorEffect="non-scaling-stroke"
            style={{ cursor: "ns-resize" }}
            onMouseDown={(e) => p.handleMouseDown(e, "CONTROL", h.index)}
          />
        ) : (
          <circle
            key={`s${h.index}`}
            className="segment-handle"
            cx={h.x + 5}
            cy={h.y}
            r={12}
            fill="var(--lfo-control-fill, #ccc)"
            stroke="var(--lfo-control-stroke, #555)"
            strokeWidth={2}
            style={{ cursor: "ns-resize" }}
            onMouseDown={(e) => p.handleMouseDown(e, "CONTROL", h.index)}
          />
        ),
      )}
      {points.map((h) => {
        const selected = p.selectedIndices.has(h.index);
        return (
          <rect
            key={`a${h.index}`}
            className={"anchor-handle" + (selected ? " selected" : "")}
            data-index={h.index}
            x={env ? h.x - anchorW / 3 : h.x - 8}
            y={h.y - 12}
            width={anchorW}
            height={24}
            rx={4 * zoom}
            fill={selected ? "#ff4141" : "var(--lfo-anchor-fill, #fff)"}
            stroke={selected ? "#fff" : "var(--lfo-anchor-stroke, #555)"}
            strokeWidth={2}
            vectorEffect={env ? "non-scaling-stroke" : undefined}
            style={{ cursor: h.endpoint ? "ns-resize" : "move" }}
            onMouseDown={(e) => {
              if (env && h.index === last && p.autoZoomEnabled) p.autoZoomEnabled.current = true;
              p.handleMouseDown(e, "ANCHOR", h.index);
            }}
          />
        );
      })}
      {p.lassoRect && (
        <rect
          className="lfo-lasso"
          x={p.lassoRect.x}
          y={p.lassoRect.y}
          width={p.lassoRect.w}
          height={p.lassoRect.h}
          fill="var(--btn-active-bg, rgba(0, 240, 255, 0.1))"
          stroke="var(--node-border, #00f0ff)"
          strokeWidth={1}
          strokeDasharray="4 2"
          pointerEvents="none"
        />
      )}
      <g pointerEvents="none">
        <line ref={p.playheadLineRef} x1={30} y1={30} x2={30} y2={452} stroke="rgba(255, 255, 255, 0.5)" strokeWidth={1} vectorEffect="non-scaling-stroke" />
        {env ? (
          <ellipse ref={p.playheadCircleRef as unknown as RefObject<SVGEllipseElement>} cx={30} cy={452} rx={8 * zoom} ry={8} fill="#00ff88" />
        ) : (
          <circle ref={p.playheadCircleRef} cx={30} cy={452} r={8} fill="#00ff88" />
        )}
      </g>
    </svg>
  );
}

export const LfoCanvasSvg = memo(function LfoCanvasSvg(
  props: CanvasProps & { drawTabActive: boolean; drawMode: string; theme?: string },
) {
  const { drawTabActive, drawMode, theme } = props;
  const cursor = useMemo(
    () => (drawTabActive && drawMode !== "DOT" ? drawingCursor(drawMode, theme) : "crosshair"),
    [drawTabActive, drawMode, theme],
  );
  return <CanvasShell {...props} env={false} zoom={1} envLength={0} cursor={cursor} />;
});

export const EnvCanvasSvg = memo(function EnvCanvasSvg(
  props: CanvasProps & { zoom: number; envLength: number; autoZoomEnabled: MutableRefObject<boolean> },
) {
  return <CanvasShell {...props} env cursor="crosshair" />;
});
