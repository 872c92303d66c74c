// The rotary knob of knob and macro nodes: drag up or down to turn it (Shift
// for fine steps), Alt+press or a double-click to centre it, and the
// modulation arcs of the links that drive it around its edge.
import { memo, useEffect, useRef, type MouseEvent } from "react";
import { sendOncePerDocument } from "../core/bridge/sendOncePerDocument";
import { useParamAttachment } from "../core/bridge/useParamAttachment";
import { useAppStore } from "../core/store/useAppStore";
import type { ModArc } from "../core/store/records";
import { arcPath, dragValue, knobArcs, valueAngle, type ArcPiece } from "./knobMath";
import { followPointer } from "./controls/pointer";

export type KnobHeadProps = { nodeId: string; nodeType: "knob" | "macro"; size: number };

type ArcRecord = { modDepth?: number; modArcs?: ModArc[] };
const NO_ARCS: ModArc[] = [];

function ArcStroke({ piece, cx, r }: { piece: ArcPiece; cx: number; r: number }) {
  const d = arcPath(cx, cx, r, piece.from, piece.to);
  const highlight = piece.hovered ? <path d={d} fill="none" stroke="#fff" strokeWidth={2} strokeLinecap="round" /> : null;
  switch (piece.kind) {
    case "entry":
    case "hovered":
      return (
        <g data-theme={piece.themeId || undefined} className={"knob-arc knob-arc-" + piece.kind}>
          <path d={d} fill="none" style={{ stroke: "var(--slider-thumb-bg, #888)" }} strokeWidth={4} strokeLinecap="round" />
          {highlight}
        </g>
      );
    case "sum":
      return <path className="knob-arc knob-arc-sum" d={d} fill="none" style={{ stroke: "var(--knob-indicator, #00f0ff)" }} strokeWidth={4} strokeLinecap="round" />;
    case "depth":
      return <path className="knob-arc knob-arc-depth" d={d} fill="none" stroke="#fff" strokeOpacity={0.8} strokeWidth={4} strokeLinecap="round" />;
  }
}

function KnobHeadView({ nodeId, nodeType, size }: KnobHeadProps) {
  const slice = nodeType === "knob" ? "knobs" : "macros";
  const knob = useParamAttachment<number>({
    paramId: nodeId,
    paramKey: "value",
    slice,
    juceEvent: "REACT_PARAM_CHANGED",
    jucePayload: (val) => ({ nodeType, parentId: nodeId, val }),
    touchPayload: { nodeType, parentId: nodeId },
  });
  const arcsView = useParamAttachment<boolean>({
    paramId: nodeId,
    paramKey: "showModArcs",
    slice,
    valueType: "boolean",
    juceEvent: "NODE_SETTING_CHANGED",
    jucePayload: (value) => ({ id: nodeId, key: "showModArcs", value }),
    skipTouch: true,
    skipFacingValue: true,
  });
  const modDepth = useAppStore((s) => {
    const map = s[slice] as Record<string, ArcRecord>;
    return Object.hasOwn(map, nodeId) ? map[nodeId].modDepth : undefined;
  });
  const arcs = useAppStore((s) => {
    const map = s[slice] as Record<string, ArcRecord>;
    return (Object.hasOwn(map, nodeId) ? map[nodeId].modArcs : undefined) ?? NO_ARCS;
  });
  // Only a hovered link that drives this knob matters here.
  const hoveredControlId = useAppStore((s) =>
    s.hoveredControlId !== null && arcs.some((a) => a.controlId === s.hoveredControlId) ? s.hoveredControlId : null,
  );

  useEffect(() => sendOncePerDocument("REQUEST_TARGET_VALUE", nodeId, { paramId: nodeId }), [nodeId]);

  const current = useRef(knob.value);
  current.current = knob.value;
  const set = (v: number) => {
    current.current = v;
    knob.setValue(v);
  };

  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    event.preventDefault();
    if (event.altKey) {
      set(0.5);
      return;
    }
    knob.beginTouch();
    let previousY = event.clientY;
    followPointer(
      (move) => {
        set(dragValue(current.current, previousY, move.y, move.shiftKey));
        previousY = move.y;
      },
      () => knob.endTouch(),
    );
  };

  const onDoubleClick = (event: MouseEvent) => {
    event.stopPropagation();
    knob.beginTouch();
    set(0.5);
    knob.endTouch();
  };

  const expanded = arcsView.value === true;
  const { pieces, dot } = knobArcs({ value: knob.value, modDepth, arcs, expanded, hoveredControlId });
  const R = size / 2;
  const step = 0.11 * size;
  const [dotX, dotY] =
    dot === undefined ? [0, 0] : [R + R * Math.sin((valueAngle(dot) * Math.PI) / 180), R - R * Math.cos((valueAngle(dot) * Math.PI) / 180)];
  const toggleOffset = nodeType === "macro" ? { left: -21, top: -30 } : { left: -47, top: -37 };

  return (
    <div className="knob-head" style={{ width: size, height: size }}>
      <div
        className="knob-body nodrag"
        style={{ width: size, height: size }}
        onMouseDown={onMouseDown}
        onDoubleClick={onDoubleClick}
        data-value={knob.value}
      >
        <div className="knob-indicator" style={{ transform: `rotate(${valueAngle(knob.value)}deg)` }} />
      </div>
      {(pieces.length > 0 || dot !== undefined) && (
        <svg className="knob-arcs" width={size} height={size} viewBox={`0 0 ${size} ${size}`}>
          {pieces.map((piece, i) => (
            <ArcStroke key={i} piece={piece} cx={R} r={R + step * piece.ring} />
          ))}
          {dot !== undefined && <circle className="knob-arc-dot" cx={dotX} cy={dotY} r={2} fill="#fff" opacity={0.9} />}
        </svg>
      )}
      {arcs.length > 0 && (
        <button
          type="button"
          className={"knob-arcs-toggle nodrag" + (expanded ? " expanded" : "")}
          style={toggleOffset}
          onMouseDown={(e) => e.stopPropagation()}
          onClick={(e) => {
            e.stopPropagation();
            arcsView.setValue(!expanded);
          }}
        />
      )}
    </div>
  );
}

export const KnobHead = memo(KnobHeadView);
