// The small drawing of an LFO's curve in the modulation table.
import { memo, useMemo } from "react";
import type { CurveAnchor } from "../../core/store/records";
import { generateLfoPath } from "../curvePath";

function LfoMiniThumbnailView({ anchors }: { anchors: readonly CurveAnchor[] }) {
  const d = useMemo(() => generateLfoPath(anchors, 50, 30, 2, 10), [anchors]);
  return (
    <svg className="lfo-mini-thumbnail" width={50} height={30} viewBox="0 0 50 30">
      <path d={d} fill="none" stroke="var(--node-border, #00f0ff)" strokeWidth={1.5} strokeLinejoin="round" strokeLinecap="round" />
    </svg>
  );
}

export const LfoMiniThumbnail = memo(LfoMiniThumbnailView);
