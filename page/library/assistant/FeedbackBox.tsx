// The feedback form in the ABOUT box: one message to the service. A message
// the service did not take (no answer, or an answer other than a success)
// shows a failure and stays in the field for another try.
import { useEffect, useRef, useState } from "react";
import { enterSends } from "./enterSends";
import { PROXY_URL, sendFeedback, type ServiceOptions } from "./service";
import "./assistant.css";

export type FeedbackStatus = "idle" | "sending" | "sent" | "error";

/** How long "Sent, thank you!" or "Failed to send" stays. */
export const FEEDBACK_STATUS_MS = 3_000;

export function FeedbackBox({ service }: { service?: ServiceOptions } = {}) {
  const [message, setMessage] = useState("");
  const [status, setStatus] = useState<FeedbackStatus>("idle");
  const busy = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const configured = (service?.baseUrl ?? PROXY_URL) !== "";

  useEffect(() => () => clearTimeout(timer.current), []);

  function settle(next: FeedbackStatus) {
    setStatus(next);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setStatus("idle"), FEEDBACK_STATUS_MS);
  }

  async function send() {
    const text = message.trim();
    if (!text || busy.current || !configured) return;
    busy.current = true;
    clearTimeout(timer.current);
    setStatus("sending");
    try {
      await sendFeedback(text, service);
      setMessage("");
      settle("sent");
    } catch {
      settle("error");
    } finally {
      busy.current = false;
    }
  }

  const sending = status === "sending";
  return (
    <div className="feedback-box">
      <div className="feedback-label">Quick Feedback</div>
      <textarea
        className="feedback-input"
        rows={2}
        placeholder="Bug report, feature request, or just say hi..."
        value={message}
        onChange={(event) => setMessage(event.target.value)}
        onKeyDown={enterSends(() => void send())}
      />
      <div className="feedback-row">
        <span className="feedback-status">
          {!configured && <span className="feedback-unconfigured">Feedback is not configured.</span>}
          {status === "sent" && <span className="feedback-sent">Sent, thank you!</span>}
          {status === "error" && <span className="feedback-error">Failed to send</span>}
        </span>
        <button
          type="button"
          className="feedback-send"
          disabled={!configured || sending || message.trim() === ""}
          onClick={() => void send()}
        >
          {sending ? "Sending..." : "Send"}
        </button>
      </div>
    </div>
  );
}
