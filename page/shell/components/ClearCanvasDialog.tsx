// Asks before the whole graph is cleared. The page changes nothing itself: the
// native side clears the graph and sends the next document.
import { TriangleAlert } from "lucide-react";
import { ModalOverlay } from "./ModalOverlay";

export function ClearCanvasDialog({ onClose }: { onClose: () => void }) {
  return (
    <ModalOverlay onClose={onClose} boxClassName="modal-box clear-dialog">
      <TriangleAlert size={32} color="#ff4444" />
      <h3 className="dialog-title">Clear Canvas</h3>
      <p className="dialog-text">
        This will remove all nodes and connections from the graph. This action cannot be undone.
      </p>
      <div className="dialog-buttons">
        <button type="button" className="dialog-button" onClick={onClose}>
          Cancel
        </button>
        <button
          type="button"
          className="dialog-button dialog-button-danger"
          onClick={() => {
            onClose();
            window.clearCanvas?.();
          }}
        >
          Clear All
        </button>
      </div>
    </ModalOverlay>
  );
}
