// Set by the page's build configuration (pageDefines.ts).
declare const __FERRULO_PROXY_URL__: string;
declare const __FERRULO_ASSISTANT_TIMEOUT_MS__: number;
