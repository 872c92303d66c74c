import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { ChatPanel, type ChatPanelProps } from "./ChatPanel";
import { FeedbackBox, FEEDBACK_STATUS_MS } from "./FeedbackBox";
import type { ServiceOptions } from "./service";
import { startServiceStub, type ServiceStub } from "../../tests/support/serviceStub";
import { click, fire, render } from "../../tests/support/render";

// The panel and the form against a stand-in service on 127.0.0.1; the answers
// of every kind are in service.test.ts and in the browser tests.

let stub: ServiceStub;
let service: ServiceOptions;

beforeAll(async () => {
  stub = await startServiceStub();
  service = { baseUrl: stub.address, timeoutMs: 2_000 };
});
afterAll(() => stub.close());
beforeEach(() => stub.reset());
afterEach(() => vi.useRealTimers());

const q = (selector: string) => document.querySelector(selector) as HTMLElement | null;
const texts = () => [...document.querySelectorAll(".chat-message")].map((e) => [e.className.split(" ")[1], e.textContent]);

function type(selector: string, value: string) {
  const field = q(selector) as HTMLTextAreaElement;
  const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!;
  act(() => {
    setter.call(field, value);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const enter = (selector: string, init: KeyboardEventInit = {}) =>
  fire(q(selector)!, new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true, ...init }));

/** Lets requests go out and answers come back until the check holds. */
async function until(check: () => boolean) {
  for (let waited = 0; !check(); waited += 10) {
    if (waited > 3_000) throw new Error("the page never got there");
    await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
  }
}

function chat(props: Partial<ChatPanelProps> = {}) {
  const all: ChatPanelProps = { isOpen: true, service, ...props };
  const rendered = render(<ChatPanel {...all} />);
  return (next: Partial<ChatPanelProps>) => act(() => rendered.root.render(<ChatPanel {...all} {...next} />));
}

describe("the assistant panel", () => {
  it("keeps the conversation while closed, and CLEAR empties it", async () => {
    stub.answer("/", { body: { content: "Drag from a knob." } });
    const rerender = chat();
    type(".chat-input", "How do I link?");
    enter(".chat-input", { shiftKey: true });
    expect(stub.requests()).toEqual([]);
    enter(".chat-input");
    await until(() => texts().length === 2);
    rerender({ isOpen: false });
    expect(q(".chat-panel")!.style.width).toBe("0px");
    rerender({ isOpen: true });
    expect(q(".chat-panel")!.style.width).toBe("380px");
    expect(texts()).toEqual([
      ["user", "How do I link?"],
      ["assistant", "Drag from a knob."],
    ]);
    click(q(".chat-clear"));
    expect(texts()).toEqual([]);
    expect(q(".chat-empty")!.textContent).toBe('Ask me anything about Ferrulo. For example: "How do I set up a macro?"');
  });

  it("puts back the conversation a cleared request was sent with, followed by its answer", async () => {
    stub.answer("/", { body: { content: "first" } }, { body: { content: "second" }, delayMs: 300 });
    chat();
    type(".chat-input", "one");
    enter(".chat-input");
    await until(() => texts().length === 2);
    type(".chat-input", "two");
    enter(".chat-input");
    click(q(".chat-clear"));
    expect(texts()).toEqual([]);
    expect(q(".chat-status")!.textContent).toBe("Thinking...");
    await until(() => q(".chat-status") === null);
    expect(texts().map(([, text]) => text)).toEqual(["one", "first", "two", "second"]);
  });

  it("adds a failure to the conversation as an error from the assistant and stays usable", async () => {
    stub.answer("/", { drop: true }, { body: { text: "back" } });
    chat();
    type(".chat-input", "one");
    enter(".chat-input");
    await until(() => texts().length === 2);
    expect(texts()[1]).toEqual(["assistant", expect.stringMatching(/^Error: .+/)]);
    type(".chat-input", "two");
    enter(".chat-input");
    await until(() => texts().length === 4);
    expect(texts()[3]).toEqual(["assistant", "back"]);
    expect(JSON.parse(stub.requests()[1].body).messages).toHaveLength(3);
  });

  it("says so and sends nothing while the page has no service", () => {
    chat({ service: undefined });
    expect(q(".chat-unconfigured")!.textContent).toBe("The assistant service is not configured.");
    type(".chat-input", "hello");
    enter(".chat-input");
    expect((q(".chat-send") as HTMLButtonElement).disabled).toBe(true);
    expect(texts()).toEqual([]);
    expect(stub.requests()).toEqual([]);
  });
});

describe("the feedback form", () => {
  it("clears the text once the service took it, and the thanks go after a while", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"], shouldAdvanceTime: true });
    stub.answer("/feedback", { status: 204, body: "" });
    render(<FeedbackBox service={service} />);
    type(".feedback-input", "  Nice  ");
    click(q(".feedback-send"));
    expect(q(".feedback-send")!.textContent).toBe("Sending...");
    await until(() => q(".feedback-sent") !== null);
    expect(q(".feedback-sent")!.textContent).toBe("Sent, thank you!");
    expect((q(".feedback-input") as HTMLTextAreaElement).value).toBe("");
    expect(JSON.parse(stub.requests()[0].body)).toEqual({ message: "Nice" });
    act(() => vi.advanceTimersByTime(FEEDBACK_STATUS_MS));
    expect(q(".feedback-sent")).toBeNull();
  });

  it("says so and sends nothing while the page has no service", () => {
    render(<FeedbackBox />);
    expect(q(".feedback-unconfigured")!.textContent).toBe("Feedback is not configured.");
    type(".feedback-input", "hello");
    enter(".feedback-input");
    expect((q(".feedback-send") as HTMLButtonElement).disabled).toBe(true);
    expect(stub.requests()).toEqual([]);
  });
});
