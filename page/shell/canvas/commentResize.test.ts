import { describe, expect, it } from "vitest";
import { endResize, followFrames, minCommentSize } from "./commentResize";
import { applyPlacements } from "./moves";
import { comment, node, type TestNode } from "../../tests/support/canvasNodes";

/** A comment whose frame the resizer left at a position and size. */
const resized = (x: number, y: number, width: number, height: number) => ({ ...comment("comment-c", x, y, 300, 200), width, height });

function finish(nodes: TestNode[], start: { x: number; y: number }, g: number) {
  const outcome = endResize(nodes, "comment-c", start, g)!;
  return { outcome, after: applyPlacements(nodes, outcome.placements) };
}

const at = (nodes: TestNode[], id: string) => {
  const n = nodes.find((x) => x.id === id)!;
  return [n.position.x, n.position.y, n.parentId ?? null];
};

describe("the end of a comment resize", () => {
  it("pushes members that no longer fit out and down until they clear the free nodes, at most 20 rows", () => {
    const nodes = [
      resized(0, 0, 590, 230),
      node("macro-1", "macro", 0, 0, { parentId: "comment-c" }),
      node("knob-1", "knob", 200, 200, { parentId: "comment-c" }),
      node("lfo-1", "lfoDrawer", 200, 0, { parentId: "comment-c" }),
      node("knob-9", "knob", 200, 200),
      node("knob-8", "knob", 200, 400),
      node("knob-7", "knob", 0, 4000),
    ];
    const { outcome, after } = finish(nodes, { x: 0, y: 0 }, 200);
    expect(outcome.event).toEqual({
      name: "COMMENT_RESIZED",
      payload: {
        id: "comment-c",
        x: 0,
        y: 0,
        width: 600,
        height: 200,
        nodes: [
          { nodeId: "knob-1", parentComment: "", x: 200, y: 600 },
          { nodeId: "lfo-1", parentComment: "", x: 200, y: 0 },
        ],
      },
    });
    expect(outcome.pushedOut).toEqual(["knob-1", "lfo-1"]);
    expect([at(after, "macro-1"), at(after, "knob-1"), at(after, "lfo-1")]).toEqual([
      [0, 0, "comment-c"],
      [200, 600, null],
      [200, 0, null],
    ]);
  });

  it("gives up pushing after 20 rows", () => {
    const wall = Array.from({ length: 30 }, (_, i) => node(`knob-w${i}`, "knob", 0, 200 * (i + 1)));
    const nodes = [resized(0, 0, 400, 200), node("knob-1", "knob", 0, 200, { parentId: "comment-c" }), ...wall];
    const { after } = finish(nodes, { x: 0, y: 0 }, 200);
    expect(at(after, "knob-1")).toEqual([0, 4200, null]);
  });

  it("snaps the frame on the 200 grid, keeps members where they are on the canvas, and takes in the free nodes it covers", () => {
    const nodes = [
      resized(-110, 210, 820, 390),
      node("macro-1", "macro", 310, 110, { parentId: "comment-c" }),
      node("knob-1", "knob", 400, 400),
      node("knob-2", "knob", 600, 400),
    ];
    // The left and top edges were dragged from (0, 0): the members were shifted against them.
    const { outcome, after } = finish(nodes, { x: 0, y: 0 }, 200);
    expect(outcome.comment).toEqual({ position: { x: -200, y: 200 }, width: 800, height: 400 });
    expect(outcome.event.payload.nodes).toEqual([
      { nodeId: "macro-1", parentComment: "comment-c", x: 400, y: 200 },
      { nodeId: "knob-1", parentComment: "comment-c", x: 600, y: 200 },
    ]);
    expect([at(after, "macro-1"), at(after, "knob-1"), at(after, "knob-2")]).toEqual([
      [400, 200, "comment-c"],
      [600, 200, "comment-c"],
      [600, 400, null],
    ]);
  });

  it("keeps the exact size and place on the 10 grid, and lists only members whose place the native side does not hold", () => {
    const nodes = [
      resized(-33, 7, 517, 333),
      node("macro-1", "macro", 133, 93, { parentId: "comment-c" }),
      node("macro-2", "macro", 53, 13, { parentId: "comment-c" }),
    ];
    const still = finish(nodes, { x: -33, y: 7 }, 10);
    expect(still.outcome.comment).toEqual({ position: { x: -33, y: 7 }, width: 517, height: 333 });
    expect(still.outcome.event.payload.nodes).toEqual([]);
    expect(at(still.after, "macro-1")).toEqual([133, 93, "comment-c"]);

    const fromLeft = finish(nodes, { x: 0, y: 7 }, 10);
    expect(fromLeft.outcome.event.payload.nodes).toEqual([
      { nodeId: "macro-1", parentComment: "comment-c", x: 133, y: 93 },
      { nodeId: "macro-2", parentComment: "comment-c", x: 53, y: 13 },
    ]);
  });

  it("does nothing for a collapsed comment or another node", () => {
    const collapsed = { ...comment("comment-c", 0, 0, 300, 200, { data: { collapsed: true } }) };
    expect(endResize([collapsed], "comment-c", { x: 0, y: 0 }, 200)).toBeNull();
    expect(endResize([node("knob-1", "knob", 0, 0)], "knob-1", { x: 0, y: 0 }, 200)).toBeNull();
  });
});

describe("a comment while its frame moves", () => {
  it.each([
    [200, { width: 200, height: 200 }, [{ width: 390, height: 310 }], { width: 400, height: 400 }],
    [10, { width: 150, height: 100 }, [{ width: 393, height: 307 }], { width: 393, height: 307 }],
  ])("on the %d grid is at least %j and takes the frame's size %j as %j", (g, min, [frame], size) => {
    expect(minCommentSize(g)).toEqual(min);
    const nodes = [comment("comment-c", 0, 0, 300, 200), node("knob-1", "knob", 0, 0)];
    const changes = [
      { type: "dimensions", id: "comment-c", resizing: true, dimensions: frame },
      { type: "dimensions", id: "knob-1", resizing: true, dimensions: frame },
    ];
    const [c, knob] = followFrames(nodes, changes, g);
    expect([c.data.width, c.data.height]).toEqual([size.width, size.height]);
    expect(knob).toBe(nodes[1]);
  });

  it("ignores measurements outside a resize", () => {
    const nodes = [comment("comment-c", 0, 0, 300, 200)];
    expect(followFrames(nodes, [{ type: "dimensions", id: "comment-c", dimensions: { width: 1, height: 1 } }], 200)[0]).toBe(nodes[0]);
  });
});
