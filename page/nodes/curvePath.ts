// Curve drawing shared by the node thumbnails and the LFO editor: the page's
// tension law and the SVG path of an anchor list.
//
// A segment starts at an anchor and bends by that anchor's tension (0..1,
// 0.5 straight). The tension is warped so that the middle of its range stays
// gentle, then turned into an exponent for the segment's shape.

export type CurvePoint = { x: number; y: number; tension: number };

// Cubic warp around 0.5: gentle near the middle, steep towards the ends.
export function warpTension(t: number): number {
  if (t < 0.5) return 0.5 * Math.pow(t / 0.5, 3);
  return 1 - 0.5 * Math.pow((1 - t) / 0.5, 3);
}

// Exponent of a segment's shape; a tension of 0.5 gives 1 (straight).
export function getExponent(tension: number): number {
  const w = warpTension(tension);
  if (w > 0.5) return Math.log(1 - Math.min(w, 0.99999999)) / Math.log(0.5);
  return Math.log(Math.max(w, 1e-8)) / Math.log(0.5);
}

// How far a segment of the given tension has risen (0..1) at fraction t of
// its width: convex (fast start) above the middle, concave below.
export function segmentShape(tension: number, t: number): number {
  const e = getExponent(tension);
  return warpTension(tension) > 0.5 ? 1 - Math.pow(1 - t, e) : Math.pow(t, e);
}

const VERTICAL = 1e-5;

// SVG path text of a curve in a width × height box with margin on each
// side, y pointing up. Each sloped segment is traced with steps + 1 points;
// vertical segments are straight lines, and with edgeBreak a vertical at
// x 0 or x 1 only moves the pen, so a jump at the cycle's ends is not drawn.
export function generateLfoPath(
  anchors: ReadonlyArray<CurvePoint>,
  width: number,
  height: number,
  margin: number,
  steps = 20,
  edgeBreak = false,
): string {
  if (anchors.length < 2) return "";
  const innerW = width - 2 * margin;
  const innerH = height - 2 * margin;
  const parts: string[] = [];
  const point = (command: string, x: number, y: number) => {
    parts.push(command, (margin + x * innerW).toFixed(1), (height - margin - y * innerH).toFixed(1));
  };

  for (let i = 0; i + 1 < anchors.length; i++) {
    const a = anchors[i];
    const b = anchors[i + 1];
    if (Math.abs(b.x - a.x) < VERTICAL) {
      if (edgeBreak && (a.x < VERTICAL || a.x > 1 - VERTICAL)) {
        point("M", b.x, b.y);
      } else {
        if (parts.length === 0) point("M", a.x, a.y);
        point("L", b.x, b.y);
      }
      continue;
    }
    const e = getExponent(a.tension);
    const convex = warpTension(a.tension) > 0.5;
    for (let k = 0; k <= steps; k++) {
      const t = k / steps;
      const c = convex ? 1 - Math.pow(1 - t, e) : Math.pow(t, e);
      point(parts.length === 0 ? "M" : "L", a.x + t * (b.x - a.x), a.y + c * (b.y - a.y));
    }
  }
  return parts.join(" ");
}
