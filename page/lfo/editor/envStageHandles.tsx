// The envelope node's six stage handles, each a link target that modulates
// one stage. While the stage panel is drawn, each handle is drawn inside its
// own stage row, so that the row's layout places it: absolutely positioned
// with no top, it takes its static place in the row, which the row's flex
// centring puts level with the row's middle; its left side is the node's,
// since nothing between the row and the node's module is positioned. While
// the rows are not drawn (a collapsed node, or one inside a collapsed
// comment) the node draws the handles itself, where the rows' layout puts
// their middles.
import { createContext, useContext } from "react";
import { Handle, Position } from "@xyflow/react";

export const ENV_STAGE_HANDLES = ["env-delay", "env-attack", "env-hold", "env-decay", "env-sustain", "env-release"];
export const TARGET_COLOR = "#ff0055";

/** The stage rows' layout: the first row's top below the 28 px header and the body's 8 px padding, and each row's height. */
export const ENV_STAGE_ROWS = { top: 36, height: 16 };

/** The middle of stage row i, from the top of the node. */
export const envStageRowMiddle = (i: number) => ENV_STAGE_ROWS.top + ENV_STAGE_ROWS.height * (i + 0.5);

/** What the node gives every stage handle: its class (with the connection glow) and its left offset. */
export type StageHandleLook = { className: string; left: number };

const Look = createContext<StageHandleLook | null>(null);
export const StageHandleLookProvider = Look.Provider;

/** Stage i's handle, drawn inside its row; nothing outside a node that gives the handles' look. */
export function EnvStageRowHandle({ index }: { index: number }) {
  const look = useContext(Look);
  if (!look) return null;
  return (
    <Handle
      id={ENV_STAGE_HANDLES[index]}
      type="target"
      position={Position.Left}
      className={look.className}
      style={{ background: TARGET_COLOR, left: look.left, top: "auto", transform: "translateX(-50%)" }}
    />
  );
}

/** The six handles where the rows would put them, for a node that draws no rows. */
export function EnvStageHandlesWithoutRows({ look }: { look: StageHandleLook }) {
  return (
    <>
      {ENV_STAGE_HANDLES.map((id, i) => (
        <Handle
          key={id}
          id={id}
          type="target"
          position={Position.Left}
          className={look.className}
          style={{ background: TARGET_COLOR, left: look.left, top: envStageRowMiddle(i) }}
        />
      ))}
    </>
  );
}
