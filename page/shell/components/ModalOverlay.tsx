// A full-window overlay with a centred box: a click on the overlay closes it,
// a click in the box does not.
import type { CSSProperties, ReactNode } from "react";

export function ModalOverlay(props: {
  onClose: () => void;
  background?: string;
  boxClassName?: string;
  boxStyle?: CSSProperties;
  children: ReactNode;
}) {
  return (
    <div
      className="modal-overlay"
      data-modal-overlay="true"
      style={{ background: props.background ?? "rgba(0, 0, 0, 0.7)" }}
      onClick={props.onClose}
    >
      <div className={props.boxClassName ?? "modal-box"} style={props.boxStyle} onClick={(event) => event.stopPropagation()}>
        {props.children}
      </div>
    </div>
  );
}
