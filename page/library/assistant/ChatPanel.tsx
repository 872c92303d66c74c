// The assistant panel beside the canvas: the user asks about the plug-in and
// reads the service's answers. The conversation lives in this component only
// and survives closing the panel; each request carries all of it.
import { memo, useEffect, useRef, useState } from "react";
import { enterSends } from "./enterSends";
import { PROXY_URL, sendMessage, type ChatMessage, type ServiceOptions } from "./service";
import "./assistant.css";

export const PANEL_WIDTH = 380;

export interface ChatPanelProps {
  isOpen: boolean;
  /** The service to ask; the page's own unless a test names a stand-in. */
  service?: ServiceOptions;
}

function errorText(error: unknown): string {
  const message = error instanceof Error ? error.message : "";
  return "Error: " + (message || "Unknown error");
}

function ChatPanelComponent({ isOpen, service }: ChatPanelProps) {
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [input, setInput] = useState("");
  const [sending, setSending] = useState(false);
  const [status, setStatus] = useState("");
  const busy = useRef(false);
  const list = useRef<HTMLDivElement>(null);
  const configured = (service?.baseUrl ?? PROXY_URL) !== "";

  useEffect(() => {
    const element = list.current;
    if (element) element.scrollTop = element.scrollHeight;
  }, [messages, sending]);

  async function send() {
    const text = input.trim();
    if (!text || busy.current || !configured) return;
    busy.current = true;
    const conversation: ChatMessage[] = [...messages, { role: "user", content: text }];
    setMessages(conversation);
    setInput("");
    setSending(true);
    setStatus("Thinking...");
    try {
      const answer = await sendMessage(conversation, () => {}, service);
      setMessages([...conversation, answer]);
    } catch (error) {
      setMessages((current) => [...current, { role: "assistant", content: errorText(error) }]);
    } finally {
      busy.current = false;
      setSending(false);
      setStatus("");
    }
  }

  const canSend = configured && !sending && input.trim() !== "";
  return (
    <aside
      className={"chat-panel" + (isOpen ? " open" : "")}
      style={{ width: isOpen ? PANEL_WIDTH : 0 }}
      aria-hidden={!isOpen}
    >
      <div className="chat-content">
        <div className="chat-header">
          <span>AI ASSISTANT</span>
          <button type="button" className="chat-clear" onClick={() => setMessages([])}>
            CLEAR
          </button>
        </div>
        <div className="chat-messages patch-scrollbar" ref={list}>
          {messages.length === 0 && (
            <div className="chat-empty">
              Ask me anything about Ferrulo. For example: "How do I set up a macro?"
            </div>
          )}
          {messages.map((message, i) => (
            <div key={i} className={"chat-message " + message.role}>
              {message.content}
            </div>
          ))}
          {sending && <div className="chat-status">{status}</div>}
        </div>
        {!configured && <div className="chat-unconfigured">The assistant service is not configured.</div>}
        <div className="chat-input-row">
          <textarea
            className="chat-input"
            rows={2}
            placeholder="Ask anything..."
            value={input}
            onChange={(event) => setInput(event.target.value)}
            onKeyDown={enterSends(() => void send())}
          />
          <button type="button" className="chat-send" disabled={!canSend} onClick={() => void send()}>
            Send
          </button>
        </div>
      </div>
    </aside>
  );
}

export const ChatPanel = memo(ChatPanelComponent);
