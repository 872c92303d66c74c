import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { FACTORY_THEMES, VARIABLE_GROUPS } from "./factoryThemes";
import { FACTORY_THEME_ORDER, STRUCTURAL_DEFAULTS } from "./themeManager";

const ALL_VARIABLES = VARIABLE_GROUPS.flatMap((group) => group.variables);
const DANGER = VARIABLE_GROUPS.find((group) => group.name === "Button Danger")!.variables;

// id, label, colour, variable count, and three of its values.
const TABLE: [string, string, string, number, string, string, string][] = [
  ["ruby", "Ruby", "#a61735", 53, "#000000", "#f99dae", "#c61940"],
  ["rosy-glow", "Rosy Glow", "#c43862", 53, "#160710", "#eca4b8", "#c43862"],
  ["pinkish-hue", "Pinkish Hue", "#d07090", 53, "#160a10", "#eaaebc", "#d07090"],
  ["sunset", "Sunset", "#f06460", 53, "#180808", "#f8aca6", "#f06460"],
  ["honey", "Honey", "#daa030", 53, "#161208", "#ecce96", "#daa030"],
  ["forest", "Forest", "#56ab2f", 53, "#0a1208", "#a0d48a", "#56ab2f"],
  ["ocean", "Ocean", "#00bcd4", 53, "#081214", "#ffffff", "#00bcd4"],
  ["cyberpunk", "Cyberpunk", "#00f0ff", 59, "#080808", "#00f0ff", "#00f0ff"],
  ["sapphire", "Sapphire", "#1a78cc", 53, "#080a12", "#faf3d4", "#1a78cc"],
  ["lavender", "Lavender", "#a07ad6", 53, "#0d0b17", "#faf3d4", "#a07ad6"],
  ["dracula", "Dracula", "#d8b8ff", 53, "#242236", "#eae0f8", "#d8b8ff"],
  ["pastel", "Pastel", "#B5EAD7", 59, "#292929", "#FFB7B2", "#B5EAD7"],
  ["coffee", "Coffee", "#a1887f", 59, "#261e1b", "#d7ccc8", "#a1887f"],
  ["retro", "Retro", "#a8b0b8", 53, "#e4e6ea", "#3c4248", "#8e949c"],
  ["midnight", "Midnight", "#555555", 53, "#080808", "#b0b0b0", "#555555"],
];

const styles = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "../../shell/styles.css"), "utf8");

// The root block of the style sheet as name → value.
function rootDefaults(): Map<string, string> {
  const root = styles.slice(styles.indexOf(":root {"), styles.indexOf("}", styles.indexOf(":root {")));
  return new Map([...root.matchAll(/^\s*(--[\w-]+):\s*(.+);$/gm)].map((m) => [m[1], m[2]]));
}

describe("the factory themes", () => {
  it("are the 15 records of the table, in the selector's order", () => {
    expect(FACTORY_THEMES.map((t) => t.id)).toEqual(FACTORY_THEME_ORDER.map((t) => t.id));
    expect(
      FACTORY_THEMES.map((t) => [
        t.id,
        t.label,
        t.color,
        Object.keys(t.variables).length,
        t.variables["--bg-app"],
        t.variables["--text-main"],
        t.variables["--node-border"],
      ]),
    ).toEqual(TABLE);
    expect(FACTORY_THEMES.every((t) => !("factory" in t))).toBe(true);
  });

  it("list the 59 variables of the groups in group order, twelve without the danger group", () => {
    expect(VARIABLE_GROUPS.map((g) => g.variables.length)).toEqual([2, 5, 3, 2, 3, 8, 3, 3, 5, 6, 4, 6, 4, 5]);
    for (const theme of FACTORY_THEMES) {
      const expected = theme.id === "cyberpunk" || theme.id === "pastel" || theme.id === "coffee"
        ? ALL_VARIABLES
        : ALL_VARIABLES.filter((name) => !DANGER.includes(name));
      expect(Object.keys(theme.variables), theme.id).toEqual(expected);
    }
  });

  it("hold colour texts only", () => {
    const colour = /^(#[0-9a-fA-F]{6}|#[0-9a-fA-F]{3}|rgba\(\d{1,3}, \d{1,3}, \d{1,3}, 0\.\d+\))$/;
    const bad = FACTORY_THEMES.flatMap((t) =>
      Object.entries(t.variables)
        .filter(([, value]) => !colour.test(value))
        .map(([name, value]) => `${t.id} ${name} ${value}`),
    );
    expect(bad).toEqual([]);
  });

  it("give the style sheet's root defaults exactly the cyberpunk values and the structural defaults", () => {
    const cyberpunk = FACTORY_THEMES.find((t) => t.id === "cyberpunk")!.variables;
    expect(Object.fromEntries(rootDefaults())).toEqual({ ...cyberpunk, ...Object.fromEntries(STRUCTURAL_DEFAULTS) });
  });
});
