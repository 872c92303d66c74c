// Requests a node sends when it is mounted on the canvas. Only the nodes in
// view are mounted, so a node mounts again each time it is scrolled back into
// view; the answer is kept in the store for every node, so each node asks once
// per document the canvas shows, not at every mount.
import { useAppStore } from "../store/useAppStore";
import { sendToJuce } from "./sendToJuce";

const sentIn = new Map<string, number>();

/** Sends the event for the node unless it was sent for it since the current document came. */
export function sendOncePerDocument(eventId: string, nodeId: string, payload: Record<string, unknown>): void {
  const version = useAppStore.getState().documentVersion;
  const key = `${eventId}\n${nodeId}`;
  if (sentIn.get(key) === version) return;
  sentIn.set(key, version);
  sendToJuce(eventId, payload);
}
