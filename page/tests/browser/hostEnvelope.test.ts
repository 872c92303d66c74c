import type { Locator, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { shot } from "../support/shots";
import { HostSession, overlap, type XY } from "./hostSession";

// An envelope in the demo project of the real plug-in in the host program,
// the state saved and loaded afresh: its stage handles beside their stage
// rows at two zooms, a link dropped on each row, and its output handle clear
// of its note fields.

let session: HostSession;

beforeAll(async () => {
  session = await HostSession.start();
});

afterAll(async () => {
  await session?.close();
});

const SIZE = { width: 1400, height: 1000 };
const STAGES = ["delay", "attack", "hold", "decay", "sustain", "release"];
const handleOf = (envId: string, stage: string) => `.react-flow__node[data-id="${envId}"] .react-flow__handle[data-handleid="env-${stage}"]`;

/**
 * Each stage handle that does not lie level with its own row (its centre
 * within the row's box), inside the node's height and on the node's left
 * edge, with what is wrong; none when all do.
 */
function misplacedHandles(env: Locator): Promise<string[]> {
  return env.evaluate((node, stages) => {
    const module = node.querySelector(".lfo-module")!.getBoundingClientRect();
    return stages.flatMap((stage) => {
      const row = node.querySelector(`.env-stage-row[data-stage="env${stage[0].toUpperCase()}${stage.slice(1)}"]`)?.getBoundingClientRect();
      const handle = node.querySelector(`.react-flow__handle[data-handleid="env-${stage}"]`)?.getBoundingClientRect();
      if (!row || !handle) return [`${stage}: ${row ? "" : "no row "}${handle ? "" : "no handle"}`];
      const x = handle.x + handle.width / 2;
      const y = handle.y + handle.height / 2;
      const wrong = [
        y < row.top || y > row.bottom ? `centre ${y.toFixed(1)} outside its row ${row.top.toFixed(1)}..${row.bottom.toFixed(1)}` : "",
        y < module.top || y > module.bottom ? `outside the node ${module.top.toFixed(1)}..${module.bottom.toFixed(1)}` : "",
        Math.abs(x - module.left) > handle.width ? `centre ${x.toFixed(1)} off the left edge ${module.left.toFixed(1)}` : "",
      ].filter(Boolean);
      return wrong.length ? [`${stage}: ${wrong.join(", ")}`] : [];
    });
  }, STAGES);
}

const zoomOf = async (page: Page) =>
  Number(/scale\(([\d.e-]+)\)/.exec((await page.locator(".react-flow__viewport").getAttribute("style")) ?? "")?.[1]);

describe("an envelope's stage handles and output", () => {
  it("lie level with their rows inside the node at two zooms, link the stage of the row a link is dropped on, and start a link from the output beside the note fields", async () => {
    await session.open(".react-flow__node-macro", SIZE);
    const step = session.step.bind(session);
    const macroId = (await session.nodeIds("macro"))[0];

    const envId = await step("an envelope below the macro, in a state loaded afresh, its gate on", async () => {
      const before = await session.nodeIds("lfoDrawer");
      await session.addModulators(1, () => ({ x: 0, y: 600 }), () => "env");
      await expect.poll(async () => (await session.nodeIds("lfoDrawer")).length).toBe(before.length + 1);
      const id = (await session.nodeIds("lfoDrawer")).find((n) => !before.includes(n))!;
      await session.reopenSaved("with an envelope.state", `.react-flow__node[data-id="${id}"] .env-stage-row`, SIZE);
      await session.node(id).locator(".lfo-switch", { hasText: "Gate" }).click();
      await expect.poll(() => session.node(id).locator(".lfo-note-input").count()).toBe(2);
      return id;
    });
    const env = session.node(envId);
    const page = session.current;

    await step("each handle beside its row", async () => {
      await session.graphAtRest();
      expect(await zoomOf(page)).toBe(1);
      await expect.poll(() => misplacedHandles(env)).toEqual([]);
    });

    // A link dropped on a row, at its label's start, links that row's stage.
    // Each link's new node may move the view: the whole graph is fitted into
    // it before each drag.
    for (const stage of STAGES) {
      await step(`a link from the macro dropped on the ${stage} row`, async () => {
        await page.locator(".react-flow__controls-fitview").click();
        await session.graphAtRest();
        const row = env.locator(`.env-stage-row[data-stage="env${stage[0].toUpperCase()}${stage.slice(1)}"]`);
        const onRow = async (): Promise<XY> => {
          const box = (await row.boundingBox())!;
          return { x: box.x + 3, y: box.y + box.height / 2 };
        };
        const from = await session.centre(`.react-flow__node[data-id="${macroId}"] .react-flow__handle[data-handleid="output"]`);
        await page.mouse.move(from.x, from.y);
        await page.mouse.down();
        await page.mouse.move(from.x + 30, from.y + 10, { steps: 4 });
        await session.dropOn(handleOf(envId, stage), onRow);
        await expect
          .poll(() => session.events("DIRECT_KNOB_CONNECTION").at(-1))
          .toEqual({ sourceId: macroId, targetId: envId, targetHandle: `env-${stage}` });
        // The plug-in makes the link, and the page shows it on that stage.
        await expect.poll(async () => (await session.shownGraph()).edges.some((e) => e.endsWith(`-${envId}-env-${stage}`))).toBe(true);
      });
    }

    await page.mouse.move(5, SIZE.height - 5);
    await shot(page, "envelope-stage-links", ".react-flow");

    await step("a link from the output handle, the note fields beside it", async () => {
      await page.locator(".react-flow__controls-fitview").click();
      await session.graphAtRest();
      const output = `.react-flow__node[data-id="${envId}"] .react-flow__handle[data-handleid="output"]`;
      const handle = (await page.locator(output).boundingBox())!;
      for (const field of await env.locator(".lfo-note-input").all()) {
        const box = (await field.boundingBox())!;
        expect(overlap({ id: "field", ...box }, { id: "output", ...handle }), "a note field over the output handle").toBe(false);
      }
      const knobId = (await session.nodeIds("knob"))[0];
      const from = await session.centre(output);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(from.x + 20, from.y + 20, { steps: 4 });
      await expect.poll(() => page.locator(output).evaluate((h) => h.classList.contains("connectingfrom"))).toBe(true);
      await session.dropOn(`.react-flow__node[data-id="${knobId}"] .react-flow__handle[data-handleid="input"]`);
      await expect.poll(() => session.events("DIRECT_KNOB_CONNECTION").at(-1)).toMatchObject({ sourceId: envId, targetId: knobId });
      await expect.poll(async () => (await session.shownGraph()).edges.some((e) => e.startsWith(`edge-${envId}-`))).toBe(true);
    });

    await step("each handle beside its row, zoomed in on the envelope", async () => {
      const zoom = await zoomOf(page);
      const box = (await env.boundingBox())!;
      await page.mouse.move(box.x + box.width / 2, box.y + 14);
      await page.mouse.wheel(0, -200);
      await expect.poll(() => zoomOf(page)).toBeGreaterThan(zoom * 1.1);
      await session.graphAtRest();
      await expect.poll(() => misplacedHandles(env)).toEqual([]);
      await page.mouse.move(5, SIZE.height - 5);
      await shot(page, "envelope-stage-handles", `.react-flow__node[data-id="${envId}"]`);
    });
  });
});
