/**
 * A stand-in for the outside service on 127.0.0.1, for the assistant chat and
 * the feedback form. It records every request and answers each path with the
 * answers queued for it, in order, then with 200 and "{}". It allows any page
 * origin (the browser's preflight included), as the real service must for the
 * page to reach it.
 *
 * In a test process:
 *
 *   const stub = await startServiceStub();
 *   stub.answer("/", { status: 429, body: "slow down" }, { hang: true });
 *   ... point the page at stub.address ...
 *   stub.requests;                   // [{ method, path, headers, body }]
 *   await stub.close();
 *
 * From another process (the browser tests' global set-up starts one for the
 * built page): `stubControl(address)` has the same `answer`, `requests` and
 * `reset`, over the stub's control paths under /__stub/.
 */
import { createServer, type IncomingHttpHeaders, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";

export type StubAnswer = {
  status?: number;
  /** Text as it is; anything else as its JSON text. */
  body?: unknown;
  /** Answer only after this many milliseconds. */
  delayMs?: number;
  /** Never answer (until the client gives up or the stub closes). */
  hang?: boolean;
  /** Send the head and part of the body, then nothing more. */
  stallBody?: boolean;
  /** Cut the connection without an answer. */
  drop?: boolean;
};

export type StubRequest = { method: string; path: string; headers: IncomingHttpHeaders; body: string };

export interface ServiceStubControl {
  /** Queues answers for the next requests to the path. */
  answer(path: string, ...answers: StubAnswer[]): Promise<void> | void;
  /** The requests so far (preflights left out). */
  requests(): Promise<StubRequest[]> | StubRequest[];
  /** Forgets requests and queued answers, and cuts requests still waiting for theirs. */
  reset(): Promise<void> | void;
}

export interface ServiceStub extends ServiceStubControl {
  /** Base address, without a trailing slash. */
  readonly address: string;
  answer(path: string, ...answers: StubAnswer[]): void;
  requests(): StubRequest[];
  reset(): void;
  close(): Promise<void>;
}

const CORS = {
  "Access-Control-Allow-Origin": "*",
  "Access-Control-Allow-Methods": "POST, OPTIONS",
  "Access-Control-Allow-Headers": "Content-Type",
};

export async function startServiceStub(): Promise<ServiceStub> {
  const log: StubRequest[] = [];
  const queues = new Map<string, StubAnswer[]>();
  const hanging = new Set<ServerResponse>();

  const reply = (response: ServerResponse, status: number, body: unknown) => {
    const text = typeof body === "string" ? body : JSON.stringify(body ?? {});
    response.writeHead(status, { ...CORS, "Content-Type": "application/json" }).end(text);
  };

  const stub = {
    address: "",
    answer(path: string, ...answers: StubAnswer[]) {
      queues.set(path, [...(queues.get(path) ?? []), ...answers]);
    },
    requests: () => [...log],
    reset() {
      log.length = 0;
      queues.clear();
      for (const response of hanging) response.destroy();
      hanging.clear();
    },
    close: () =>
      new Promise<void>((resolve) => {
        stub.reset();
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };

  const server = createServer((request, response) => {
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", () => {
      const path = new URL(request.url ?? "/", "http://stub").pathname;
      const body = Buffer.concat(chunks).toString("utf8");
      if (request.method === "OPTIONS") {
        response.writeHead(204, CORS).end();
        return;
      }
      if (path.startsWith("/__stub/")) {
        if (path === "/__stub/answer") {
          const { path: answered, answers } = JSON.parse(body) as { path: string; answers: StubAnswer[] };
          stub.answer(answered, ...answers);
        } else if (path === "/__stub/reset") stub.reset();
        reply(response, 200, path === "/__stub/requests" ? log : {});
        return;
      }
      log.push({ method: request.method ?? "", path, headers: request.headers, body });
      const answer = queues.get(path)?.shift() ?? {};
      if (answer.drop) {
        request.socket.destroy();
        return;
      }
      hanging.add(response);
      response.on("close", () => hanging.delete(response));
      if (answer.hang) return;
      if (answer.stallBody) {
        response.writeHead(answer.status ?? 200, { ...CORS, "Content-Type": "application/json" }).write('{"content":');
        return;
      }
      setTimeout(() => {
        hanging.delete(response);
        if (!response.destroyed) reply(response, answer.status ?? 200, answer.body);
      }, answer.delayMs ?? 0);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  stub.address = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return stub;
}

/** The stub at this address, driven over its control paths. */
export function stubControl(address: string): ServiceStubControl {
  const post = async (path: string, body?: unknown) => {
    const response = await fetch(address + path, { method: "POST", body: JSON.stringify(body ?? {}) });
    return response.json();
  };
  return {
    answer: async (path, ...answers) => void (await post("/__stub/answer", { path, answers })),
    requests: () => post("/__stub/requests") as Promise<StubRequest[]>,
    reset: async () => void (await post("/__stub/reset")),
  };
}
