// The square that shows and sets a link's skew: the curve v = t^p with a
// handle at its middle; dragging up or down bends it, Alt+press or a
// double-click straightens it.
import { memo, useRef, useState, type MouseEvent } from "react";
import { HANDLE_RADIUS, PADDING, curvePoint, sliderToExponent, skewCurvePath, skewFromPointer } from "./linkMath";
import { followPointer } from "./controls/pointer";

export type CurveEditorProps = {
  value: number;
  onChange: (skew: number) => void;
  onGestureStart: () => void;
  onGestureEnd: () => void;
  size?: number;
};

function CurveEditorView({ value, onChange, onGestureStart, onGestureEnd, size = 100 }: CurveEditorProps) {
  const svg = useRef<SVGSVGElement>(null);
  const [dragging, setDragging] = useState(false);

  const skewAt = (clientY: number) => {
    const rect = svg.current!.getBoundingClientRect();
    return skewFromPointer(clientY, rect.top, rect.height || size, size);
  };

  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    event.preventDefault();
    onGestureStart();
    if (event.altKey) {
      onChange(0.5);
      onGestureEnd();
      return;
    }
    setDragging(true);
    onChange(skewAt(event.clientY));
    followPointer(
      (move) => onChange(skewAt(move.y)),
      () => {
        setDragging(false);
        onGestureEnd();
      },
    );
  };

  const onDoubleClick = (event: MouseEvent) => {
    event.stopPropagation();
    onGestureStart();
    onChange(0.5);
    onGestureEnd();
  };

  const p = sliderToExponent(value);
  const curve = skewCurvePath(size, value);
  const [x0, y0] = curvePoint(size, 0, 0);
  const [x1, y1] = curvePoint(size, 1, 1);
  const [, yEnd] = curvePoint(size, 1, 0);
  const [hx, hy] = curvePoint(size, 0.5, Math.pow(0.5, p));
  const mid = size / 2;

  return (
    <svg
      ref={svg}
      className="curve-editor nodrag"
      width={size}
      height={size}
      viewBox={`0 0 ${size} ${size}`}
      onMouseDown={onMouseDown}
      onDoubleClick={onDoubleClick}
      data-skew={value}
    >
      <rect x={1} y={1} width={size - 2} height={size - 2} rx={6} className="curve-editor-bg" />
      <line x1={mid} y1={PADDING} x2={mid} y2={size - PADDING} className="curve-editor-centre" />
      <line x1={PADDING} y1={mid} x2={size - PADDING} y2={mid} className="curve-editor-centre" />
      <line x1={x0} y1={y0} x2={x1} y2={y1} className="curve-editor-diagonal" />
      <path d={`${curve} L ${x1.toFixed(1)},${yEnd.toFixed(1)} L ${x0.toFixed(1)},${y0.toFixed(1)} Z`} className="curve-editor-area" />
      <path d={curve} className="curve-editor-curve" />
      <circle cx={hx} cy={hy} r={HANDLE_RADIUS} className={"curve-editor-handle" + (dragging ? " dragging" : "")} />
    </svg>
  );
}

export const CurveEditor = memo(CurveEditorView);
