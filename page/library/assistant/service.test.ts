import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import {
  EMPTY_RESPONSE,
  NOT_CONFIGURED,
  PROXY_URL,
  RATE_LIMITED,
  TIMED_OUT,
  feedbackAddress,
  sendFeedback,
  sendMessage,
  type ChatMessage,
  type ServiceOptions,
} from "./service";
import { startServiceStub, type ServiceStub, type StubAnswer } from "../../tests/support/serviceStub";

let stub: ServiceStub;
let service: ServiceOptions;

beforeAll(async () => {
  stub = await startServiceStub();
  service = { baseUrl: stub.address, timeoutMs: 10_000 };
});
afterAll(() => stub.close());
beforeEach(() => stub.reset());

const conversation: ChatMessage[] = [
  { role: "user", content: "What is a macro?" },
  { role: "assistant", content: "A knob that moves others." },
  { role: "user", content: "And an LFO? «ü»" },
];

describe("asking the assistant", () => {
  it("posts the whole conversation as JSON with only the content type, and hands on the answer", async () => {
    stub.answer("/", { body: { content: "A wave that moves them." } });
    const onText = vi.fn();
    await expect(sendMessage(conversation, onText, service)).resolves.toEqual({ role: "assistant", content: "A wave that moves them." });
    expect(onText).toHaveBeenCalledExactlyOnceWith("A wave that moves them.");
    const [request] = stub.requests();
    expect(request).toMatchObject({ method: "POST", path: "/" });
    expect(request.headers["content-type"]).toBe("application/json");
    expect(request.headers.authorization).toBeUndefined();
    expect(JSON.parse(request.body)).toEqual({ messages: conversation });
  });

  const answers: [string, StubAnswer, string][] = [
    ["content", { body: { content: "c", text: "t" } }, "c"],
    ["text when there is no content", { body: { text: "t" } }, "t"],
    ["an empty object", { body: {} }, EMPTY_RESPONSE],
    ["content that is not text", { body: { content: { nested: 1 }, text: 5 } }, EMPTY_RESPONSE],
    ["JSON null", { body: "null" }, EMPTY_RESPONSE],
  ];
  it.each(answers)("reads %s", async (_, answer, expected) => {
    stub.answer("/", answer);
    await expect(sendMessage(conversation, () => {}, service)).resolves.toEqual({ role: "assistant", content: expected });
  });

  const failures: [string, StubAnswer, string | RegExp][] = [
    ["a rate limit", { status: 429, body: "slow down" }, RATE_LIMITED],
    ["a service error, with its body", { status: 500, body: "boom" }, "AI service error 500: boom"],
    ["a refusal", { status: 403, body: "" }, "AI service error 403: "],
    ["no answer in time", { hang: true }, TIMED_OUT],
    ["an answer whose body stops coming", { stallBody: true }, TIMED_OUT],
    ["a cut connection", { drop: true }, /fetch failed|Failed to fetch/],
    ["an answer that is not JSON", { body: "<html>" }, /JSON/],
  ];
  it.each(failures)("rejects %s", async (_, answer, message) => {
    stub.answer("/", answer);
    const onText = vi.fn();
    // A short time-out for the answers that never come.
    const options = answer.hang || answer.stallBody ? { ...service, timeoutMs: 200 } : service;
    await expect(sendMessage(conversation, onText, options)).rejects.toThrow(message);
    expect(onText).not.toHaveBeenCalled();
  });

  it("sends nothing while the page has no service", async () => {
    expect(PROXY_URL).toBe("");
    await expect(sendMessage(conversation, () => {})).rejects.toThrow(NOT_CONFIGURED);
    await expect(sendFeedback("hi")).rejects.toThrow(/not configured/);
    expect(stub.requests()).toEqual([]);
  });
});

describe("sending feedback", () => {
  it("posts the message to /feedback and resolves when the service takes it", async () => {
    stub.answer("/feedback", { status: 204, body: "" });
    await expect(sendFeedback("Love it", service)).resolves.toBeUndefined();
    expect(stub.requests().map((r) => [r.method, r.path, r.headers["content-type"], r.body])).toEqual([
      ["POST", "/feedback", "application/json", '{"message":"Love it"}'],
    ]);
  });

  const refusals: [string, StubAnswer][] = [
    ["a server error", { status: 500 }],
    ["a refusal", { status: 400 }],
    ["a cut connection", { drop: true }],
  ];
  it.each(refusals)("rejects %s", async (_, answer) => {
    stub.answer("/feedback", answer);
    await expect(sendFeedback("Love it", service)).rejects.toThrow();
  });

  it("joins the base address and the path with one slash", () => {
    expect(["https://p.example", "https://p.example/", "https://p.example/api//"].map(feedbackAddress)).toEqual([
      "https://p.example/feedback",
      "https://p.example/feedback",
      "https://p.example/api/feedback",
    ]);
  });
});
