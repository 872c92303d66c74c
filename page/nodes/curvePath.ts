// The curve rule the whole page shares, and the SVG path of an anchor list:
// the node thumbnails, the LFO editor's canvas, its previews, morphs and
// handles all evaluate a curve here, by the rule the plug-in's curve tables
// follow, so what is drawn is what plays.
//
// A segment starts at an anchor and bends by that anchor's tension (0..1,
// 0.5 straight) through an exponent: 1 at 0.5, rising to 10 towards 0 and
// falling to 0.1 towards 1. Both sides bend a rising segment below its
// straight line.

export type CurvePoint = { x: number; y: number; tension: number };

// A tension as the curve tables take it: limited to 0..1, straight when not
// a number.
function usableTension(tension: number): number {
  return Number.isFinite(tension) ? Math.min(1, Math.max(0, tension)) : 0.5;
}

// Exponent of a segment whose first anchor has the given tension.
export function tensionExponent(tension: number): number {
  const k = usableTension(tension);
  if (k === 0.5) return 1;
  if (k < 0.5) return 9 * Math.pow(1 - 2 * k, 3) + 1;
  return 1 / (9 * Math.pow(2 * k - 1, 3) + 1);
}

// How far a segment of the given tension has risen (0..1) at fraction t of
// its width.
export function segmentShape(tension: number, t: number): number {
  const u = Math.min(1, Math.max(0, t));
  const e = tensionExponent(tension);
  return usableTension(tension) > 0.5 ? 1 - Math.pow(1 - u, e) : Math.pow(u, e);
}

// Two anchors closer than this in x make a vertical jump.
const JUMP = 1e-6;

// Which level a vertical jump has at its own x: the level after it (a node's
// curve) or the level before it (a morph snapshot's curve).
export type JumpRule = "later" | "earlier";

// Level of a curve at x, its anchors in ascending x. Before the first anchor
// the curve holds its first level, or, with the later rule, the level after a
// jump at its start; after the last anchor it holds the last level. Inside,
// the first segment that holds x gives the level.
export function curveLevelAt(sorted: ReadonlyArray<CurvePoint>, x: number, rule: JumpRule = "later"): number {
  const n = sorted.length;
  if (n === 0) return 0;
  const first = sorted[0];
  if (n === 1) return first.y;
  if (x <= first.x) {
    if (rule === "earlier") return first.y;
    let last = 0;
    while (last + 1 < n && Math.abs(sorted[last + 1].x - first.x) < JUMP) last++;
    return sorted[last].y;
  }
  const end = sorted[n - 1];
  if (x >= end.x) return end.y;
  let i = 0;
  while (i + 2 < n && !(sorted[i].x <= x && x <= sorted[i + 1].x)) i++;
  const a = sorted[i];
  const b = sorted[i + 1];
  if (Math.abs(b.x - a.x) < JUMP) return rule === "later" ? b.y : a.y;
  return a.y + (b.y - a.y) * segmentShape(a.tension, (x - a.x) / (b.x - a.x));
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
    for (let k = 0; k <= steps; k++) {
      const t = k / steps;
      point(parts.length === 0 ? "M" : "L", a.x + t * (b.x - a.x), a.y + segmentShape(a.tension, t) * (b.y - a.y));
    }
  }
  return parts.join(" ");
}
