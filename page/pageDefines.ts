// Constants the page takes from its build configuration, for vite's `define`.
//
// FERRULO_PROXY_URL (read when the page is built, as the native side reads it
// when the plug-in runs): the outside service's base address, e.g.
// "https://proxy.example.com"; the assistant chat posts to it and the feedback
// form to it + "/feedback". Empty or unset: the page has no service and sends
// nothing. The assistant's time-out is fixed; only the page's own tests build
// with a shorter one.

export const ASSISTANT_TIMEOUT_MS = 120_000;

export function serviceAddress(value: string | undefined): string {
  const address = (value ?? "").trim();
  if (address === "") return "";
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    throw new Error(`FERRULO_PROXY_URL is not an address: ${JSON.stringify(address)}`);
  }
  if (url.protocol !== "https:" && url.protocol !== "http:")
    throw new Error(`FERRULO_PROXY_URL must be an http or https address: ${JSON.stringify(address)}`);
  return address;
}

export function pageDefines(
  options: { proxyUrl?: string; assistantTimeoutMs?: number } = { proxyUrl: process.env.FERRULO_PROXY_URL },
): Record<string, string> {
  return {
    __FERRULO_PROXY_URL__: JSON.stringify(serviceAddress(options.proxyUrl)),
    __FERRULO_ASSISTANT_TIMEOUT_MS__: JSON.stringify(options.assistantTimeoutMs ?? ASSISTANT_TIMEOUT_MS),
  };
}
