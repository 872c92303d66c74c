// The page's two requests to the outside service: the assistant's answer to a
// conversation and a feedback message. Both are JSON posts with no header but
// the content type and no key; the service's address comes from the page's
// build configuration, and while it has none nothing is sent.

/** The service's base address; empty when the page was built without one. */
export const PROXY_URL: string = __FERRULO_PROXY_URL__;

/** How long the assistant may take before its request is given up. */
export const ASSISTANT_TIMEOUT_MS: number = __FERRULO_ASSISTANT_TIMEOUT_MS__;

export type ChatMessage = { role: "user" | "assistant"; content: string };

/** Where and how long to ask; tests point it at a stand-in with a short time-out. */
export interface ServiceOptions {
  baseUrl?: string;
  timeoutMs?: number;
}

export const NOT_CONFIGURED = "The assistant service is not configured.";
export const TIMED_OUT = "Request timed out (120s). Try a shorter question.";
export const RATE_LIMITED = "Rate limit reached. Please try again later.";
export const EMPTY_RESPONSE = "(empty response)";

const JSON_HEADERS = { "Content-Type": "application/json" };

/** The answer's text: its "content", else its "text", else the empty-response text. */
export function answerText(answer: unknown): string {
  if (typeof answer !== "object" || answer === null) return EMPTY_RESPONSE;
  const { content, text } = answer as { content?: unknown; text?: unknown };
  if (typeof content === "string" && content !== "") return content;
  if (typeof text === "string" && text !== "") return text;
  return EMPTY_RESPONSE;
}

/**
 * Posts the whole conversation (oldest first, ending with the new question)
 * and resolves to the assistant's message, after handing its text to onText.
 * Rejects with an Error whose message the chat shows.
 */
export async function sendMessage(
  messages: ChatMessage[],
  onText: (text: string) => void,
  options: ServiceOptions = {},
): Promise<ChatMessage> {
  const address = options.baseUrl ?? PROXY_URL;
  if (!address) throw new Error(NOT_CONFIGURED);
  const controller = new AbortController();
  // The time-out covers the whole answer, its body included.
  const timer = setTimeout(() => controller.abort(), options.timeoutMs ?? ASSISTANT_TIMEOUT_MS);
  try {
    const response = await fetch(address, {
      method: "POST",
      headers: JSON_HEADERS,
      body: JSON.stringify({ messages }),
      signal: controller.signal,
    });
    const body = await response.text();
    if (!response.ok) {
      if (response.status === 429) throw new Error(RATE_LIMITED);
      throw new Error(`AI service error ${response.status}: ${body}`);
    }
    const content = answerText(JSON.parse(body));
    onText(content);
    return { role: "assistant", content };
  } catch (error) {
    if (controller.signal.aborted) throw new Error(TIMED_OUT);
    throw error;
  } finally {
    clearTimeout(timer);
  }
}

/** The feedback address: the base address + "/feedback". */
export function feedbackAddress(baseUrl: string): string {
  return baseUrl.replace(/\/+$/, "") + "/feedback";
}

/**
 * Posts a feedback message. Resolves only when the service took it (a 2xx
 * answer); a refusal or no answer at all rejects, so the form can keep the
 * text for another try.
 */
export async function sendFeedback(message: string, options: ServiceOptions = {}): Promise<void> {
  const address = options.baseUrl ?? PROXY_URL;
  if (!address) throw new Error("The feedback service is not configured.");
  const response = await fetch(feedbackAddress(address), {
    method: "POST",
    headers: JSON_HEADERS,
    body: JSON.stringify({ message }),
  });
  if (!response.ok) throw new Error(`Feedback service error ${response.status}`);
}
