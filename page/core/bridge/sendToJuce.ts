// The one way an edit leaves the page: a named event with a JSON payload,
// posted through the front-end library's backend object. Fire and forget.
// Loading the library sets up window.__JUCE__.backend over the bridge
// object that the native side puts in the page.
import "juce-framework-frontend-mirror";

type Backend = { emitEvent: (eventId: string, payload: unknown) => void };

function juceBackend(): Backend | undefined {
  const juce = (window as { __JUCE__?: { backend?: Backend } }).__JUCE__;
  return juce?.backend;
}

export function sendToJuce(eventName: string, payload: unknown): void {
  const backend = juceBackend();
  if (backend) {
    backend.emitEvent(eventName, payload);
    return;
  }
  console.warn(`[Mock JUCE] Emitting '${eventName}':`, payload);
}
