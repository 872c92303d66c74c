// Native messages that carry user text, files or whole documents send Base64
// of the UTF-8 bytes of a JSON text. Decoding throws on anything that is not
// exactly that, so callers can keep their state when a message is bad.

export function decodeBase64Json(text: unknown): unknown {
  if (typeof text !== "string") throw new TypeError("expected Base64 text");
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
}

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
