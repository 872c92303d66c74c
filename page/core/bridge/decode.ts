// Native messages that carry user text, files or whole documents send Base64
// of the UTF-8 bytes of a JSON text. Decoding throws on anything that is not
// exactly that, so callers can keep their state when a message is bad.

const NON_ASCII = /[^\x00-\x7f]/;

export function decodeBase64Json(text: unknown): unknown {
  if (typeof text !== "string") throw new TypeError("expected Base64 text");
  const binary = atob(text);
  // Bytes all below 0x80 are ASCII, which UTF-8 leaves as it is: the text as decoded.
  if (!NON_ASCII.test(binary)) return JSON.parse(binary);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
}

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
