// The small drawing of a curve in preset slots and shape lists.
import { memo, useMemo } from "react";
import { generateLfoPath, type CurvePoint } from "../nodes/curvePath";

export type LfoThumbnailProps = { anchors: ReadonlyArray<CurvePoint>; stretch?: boolean };

function Thumbnail({ anchors, stretch }: LfoThumbnailProps) {
  const d = useMemo(() => generateLfoPath(anchors, 40, 30, 2, 10, true), [anchors]);
  return (
    <svg
      viewBox="0 0 40 30"
      width="100%"
      height="100%"
      preserveAspectRatio={stretch ? "none" : "xMidYMid meet"}
      style={{ display: "block", pointerEvents: "none" }}
    >
      <path
        d={d}
        fill="none"
        stroke="var(--text-main, #ccc)"
        strokeWidth={1.5}
        strokeLinecap="round"
        strokeLinejoin="round"
        vectorEffect={stretch ? "non-scaling-stroke" : undefined}
      />
    </svg>
  );
}

// Drawn again only when its anchors (or the stretch flag) change.
export const LfoThumbnail = memo(Thumbnail);
