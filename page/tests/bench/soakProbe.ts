// What the soak benchmark (soak.perf.ts) puts into the editor page of the
// real plug-in: the page's own handlers of what the native side sends are
// wrapped, so that an edit sent as a page event is timed, on the page's
// clock, until the page has taken in the first message that reflects it.
import type { BrowserContext } from "playwright-core";

/** What reflects an edit: the first message of that kind that passes the check. */
export type Effect =
  /** A value batch that gives the node this value (or names the node at all). */
  | { kind: "batch"; id: string; value?: number }
  /** The native side's answer to a move, naming the node. */
  | { kind: "moved"; id: string }
  /** A node-added notice for a node of this page type. */
  | { kind: "added"; type: string }
  /**
   * A document: any, or one in which `source` drives `target` through a
   * link (linked true) or does not (linked false), or with this many links.
   */
  | { kind: "document"; source?: string; target?: string; linked?: boolean; links?: number }
  /** The `count`th document after the last event was sent, whatever it holds. */
  | { kind: "documents"; count: number };

/** A page event as the page sends it: its name and payload. */
export type Sent = [name: string, payload: unknown];

export type Link = { id: string; source: string | null; target: string | null; edge: string | null };

/** The graph of the last document: its modulators, knobs and links. */
export interface ShownGraph {
  macros: string[];
  lfos: string[];
  knobs: string[];
  positions: Record<string, { x: number; y: number }>;
  /** Each link node with its modulator, and its knob and the edge to it (null while it has none). */
  links: Link[];
}

export interface SoakProbe {
  /**
   * Sends the events, the last one timed, and resolves with the milliseconds
   * until the page had taken in the first message after it that reflects it;
   * with -1 when none came within `timeoutMs`.
   */
  edit(events: Sent[], effect: Effect, timeoutMs: number): Promise<number>;
  /** Sends the events without waiting for anything. */
  send(events: Sent[]): void;
  graph(): ShownGraph;
  /**
   * Whether the page's own handlers take in documents and edges (they do
   * unless told otherwise): with false, only the probe notes them.
   */
  takeDocuments(take: boolean): void;
  /** The page's last-touched parameter as the native side last published it. */
  lastTouched(): string;
}

declare global {
  interface Window {
    __soakProbe: SoakProbe;
  }
}

// Self-contained: its source text is what goes into the page before the
// page's own scripts, so that the page's handlers are wrapped as it sets them.
function defineSoakProbe(win: Window) {
  type Kind = "batch" | "moved" | "added" | "document" | "edges";
  type Waiter = { kind: Kind; test: (text: string) => boolean; done: (at: number) => void };
  type DocumentNode = { id: string; type: string; position?: { x: number; y: number } };
  type DocumentEdge = { id: string; source: string; target: string };
  type Link = { id: string; source: string | null; target: string | null; edge: string | null };
  type Document = { nodes: DocumentNode[]; edges: DocumentEdge[] };
  const globals = win as unknown as Record<string, unknown>;
  const waiters: Waiter[] = [];
  let lastDocument = "";
  let decoded: { text: string; document: Document } | null = null;
  let takeDocuments = true;

  const decode = (text: string): Document => {
    if (decoded?.text === text) return decoded.document;
    const base64 = (JSON.parse(text) as { dataBase64: string }).dataBase64;
    const binary = atob(base64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    const document = JSON.parse(new TextDecoder().decode(bytes)) as Document;
    decoded = { text, document };
    return document;
  };

  // Each link node with the modulator that feeds it and the knob it drives.
  const linksOf = (document: Document) => {
    const types = new Map(document.nodes.map((n) => [n.id, n.type]));
    const links = new Map<string, Link>();
    for (const node of document.nodes) if (node.type === "control") links.set(node.id, { id: node.id, source: null, target: null, edge: null });
    for (const edge of document.edges) {
      const into = links.get(edge.target);
      if (into && types.get(edge.source) !== "control") into.source = edge.source;
      const from = links.get(edge.source);
      if (from && types.get(edge.target) === "knob") (from.target = edge.target), (from.edge = edge.id);
    }
    return [...links.values()];
  };

  const arrived = (kind: Kind, text: string) => {
    const at = performance.now();
    if (kind === "document") lastDocument = text;
    for (const waiter of [...waiters])
      if (waiter.kind === kind && waiter.test(text)) {
        waiters.splice(waiters.indexOf(waiter), 1);
        waiter.done(at);
      }
  };

  // The page's handler, called first; the arrival is noted once it returns.
  const wrap = (name: string, kind: Kind) => {
    const skipped = kind === "document" || kind === "edges";
    let handler: ((text: string) => unknown) | undefined;
    Object.defineProperty(win, name, {
      configurable: true,
      get: () =>
        handler &&
        ((text: string) => {
          const result = skipped && !takeDocuments ? undefined : handler!(text);
          arrived(kind, text);
          return result;
        }),
      set: (value) => (handler = value),
    });
  };
  wrap("loadParsedState", "document");
  wrap("refreshEdges", "edges");
  wrap("handleReaperParamChangeBatch", "batch");
  wrap("handleNodeAdded", "added");
  win.addEventListener("nodesPositionUpdate", (event) => arrived("moved", JSON.stringify((event as CustomEvent).detail)));

  const testOf = (effect: Effect): ((text: string) => boolean) => {
    switch (effect.kind) {
      case "batch":
        return (text) => {
          if (!text.includes(`"${effect.id}"`)) return false;
          if (effect.value === undefined) return true;
          const value = (JSON.parse(text) as Record<string, unknown>)[effect.id];
          return typeof value === "number" && Math.abs(value - effect.value) < 1e-6;
        };
      case "moved":
        return (text) => text.includes(`"${effect.id}"`);
      case "added":
        return (text) => text.includes(`"type":"${effect.type}"`);
      case "documents": {
        let seen = 0;
        return () => ++seen === effect.count;
      }
      case "document":
        return (text) => {
          if (effect.links === undefined && effect.linked === undefined) return true;
          const links = linksOf(decode(text));
          if (effect.links !== undefined && links.length !== effect.links) return false;
          if (effect.linked === undefined) return true;
          return links.some((l) => l.source === effect.source && l.target === effect.target) === effect.linked;
        };
    }
  };

  const backend = () => (win as unknown as { __JUCE__: { backend: { emitEvent(id: string, payload: unknown): void } } }).__JUCE__.backend;
  win.__soakProbe = {
    send(events) {
      for (const [name, payload] of events) backend().emitEvent(name, payload);
    },
    edit(events, effect, timeoutMs) {
      return new Promise<number>((resolve) => {
        let start = 0;
        const waiter: Waiter = {
          kind: effect.kind === "documents" ? "document" : effect.kind,
          test: testOf(effect),
          done: (at) => {
            clearTimeout(timer);
            resolve(at - start);
          },
        };
        const timer = setTimeout(() => {
          waiters.splice(waiters.indexOf(waiter), 1);
          resolve(-1);
        }, timeoutMs);
        events.forEach(([name, payload], i) => {
          if (i === events.length - 1) {
            waiters.push(waiter);
            start = performance.now();
          }
          backend().emitEvent(name, payload);
        });
      });
    },
    graph() {
      const document = decode(lastDocument);
      const ofType = (type: string) => document.nodes.filter((n) => n.type === type).map((n) => n.id);
      const positions: Record<string, { x: number; y: number }> = {};
      for (const node of document.nodes) if (node.position) positions[node.id] = node.position;
      return { macros: ofType("macro"), lfos: ofType("lfoDrawer"), knobs: ofType("knob"), positions, links: linksOf(document) };
    },
    takeDocuments: (take) => void (takeDocuments = take),
    lastTouched: () => String(globals.__lastTouchedParam ?? ""),
  };
}

/** Puts `window.__soakProbe` into every page the context opens from now on. */
export async function installSoakProbe(context: BrowserContext): Promise<void> {
  await context.addInitScript(`(${defineSoakProbe.toString()})(window);`);
}
