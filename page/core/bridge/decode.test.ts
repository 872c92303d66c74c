import { describe, expect, it } from "vitest";
import { decodeBase64Json } from "./decode";

const base64 = (bytes: number[]) => btoa(String.fromCharCode(...bytes));
const utf8 = (text: string) => [...new TextEncoder().encode(text)];

describe("a Base64 JSON message", () => {
  it.each([
    ["ASCII only", { name: "Cutoff", value: 0.5, list: [1, "two"] }],
    ["text beyond ASCII", { name: "Drüms ♪ 音", quote: "it's \"quoted\" \u2028" }],
    ["an emoji (four bytes)", ["🎛️"]],
  ])("decodes %s to the value sent", (_, value) => {
    expect(decodeBase64Json(base64(utf8(JSON.stringify(value))))).toEqual(value);
  });

  it.each([
    ["not text", 42],
    ["not Base64", "@@@"],
    ["not JSON", base64(utf8("{name:"))],
    ["bytes that are not UTF-8", base64([0x22, 0xc3, 0x28, 0x22])],
    ["Latin-1 bytes of a JSON text", base64([0x22, 0xfc, 0x22])],
  ])("throws on %s", (_, text) => {
    expect(() => decodeBase64Json(text)).toThrow();
  });
});
