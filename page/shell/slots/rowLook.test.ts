import { describe, expect, it } from "vitest";
import { rowLook } from "./rowLook";

describe("a slot row's look", () => {
  it.each([
    ["the active row", { active: true, themed: true, dropTarget: false }, ["#00bcd425", "2px solid #00bcd490", "0 0 8px #00bcd440"]],
    ["another themed row", { active: false, themed: true, dropTarget: false }, ["#00bcd410", "1px solid #00bcd430", "none"]],
    ["a row without theme", { active: false, themed: false, dropTarget: false }, ["transparent", "1px solid transparent", "none"]],
    ["a row dragged over", { active: false, themed: true, dropTarget: true }, ["#00bcd410", "2px dashed #00bcd4", "none"]],
  ])("%s", (_, flags, [background, border, boxShadow]) => {
    expect(rowLook({ color: "#00bcd4", ...flags })).toEqual({ background, border, boxShadow });
  });

  // The theme manager's fallback colour is "#888"; with a suffix it must stay a colour.
  it("widens a short colour before adding the alpha", () => {
    expect(rowLook({ color: "#888", active: true, themed: false, dropTarget: false }).background).toBe("#88888825");
    expect(rowLook({ color: "rgb(0, 240, 255)", active: true, themed: true, dropTarget: false }).border).toBe("2px solid #00f0ff90");
  });
});
