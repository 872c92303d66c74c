// The 15 built-in colour themes. The page hands them to the native side at
// every start, which writes them as theme files; from then on they come back
// in the theme list like any other theme. "cyberpunk" is the default theme,
// and the style sheet's root defaults carry exactly its values.

export type ThemeVariables = Record<string, string>;

export interface ThemeRecord {
  id: string;
  label: string;
  color: string;
  variables: ThemeVariables;
  factory?: boolean;
}

/** The theme variables in their groups, in the order records list them. */
export const VARIABLE_GROUPS: { name: string; variables: string[] }[] = [
  { name: "App", variables: ["--bg-app", "--text-main"] },
  {
    name: "Node",
    variables: ["--node-bg-start", "--node-bg-end", "--node-border", "--node-shadow-hard", "--node-shadow-glow"],
  },
  { name: "Selection", variables: ["--node-sel-border", "--node-sel-shadow-hard", "--node-sel-shadow-glow"] },
  { name: "Edge", variables: ["--edge-stroke", "--edge-shadow"] },
  { name: "Handle", variables: ["--handle-bg", "--handle-border", "--handle-shadow-inset"] },
  {
    name: "Knob",
    variables: [
      "--knob-bg-0",
      "--knob-bg-360",
      "--knob-border",
      "--knob-shadow-inset",
      "--knob-glow",
      "--knob-indicator",
      "--knob-value",
      "--knob-label",
    ],
  },
  { name: "Panel", variables: ["--panel-bg", "--panel-border", "--panel-text"] },
  { name: "Scrollbar", variables: ["--scroll-track", "--scroll-thumb", "--scroll-thumb-hover"] },
  {
    name: "LFO",
    variables: [
      "--lfo-grid-stroke",
      "--lfo-anchor-fill",
      "--lfo-anchor-stroke",
      "--lfo-control-fill",
      "--lfo-control-stroke",
    ],
  },
  {
    name: "Button",
    variables: ["--btn-bg", "--btn-bg-hover", "--btn-border", "--btn-border-hover", "--btn-text", "--btn-text-hover"],
  },
  {
    name: "Button Active",
    variables: ["--btn-active-bg", "--btn-active-border", "--btn-active-text", "--btn-active-shadow"],
  },
  {
    name: "Button Danger",
    variables: [
      "--btn-danger-bg",
      "--btn-danger-border",
      "--btn-danger-text",
      "--btn-danger-shadow",
      "--btn-danger-hover-text",
      "--btn-danger-inactive-text",
    ],
  },
  { name: "Slider", variables: ["--slider-track-bg", "--slider-range-bg", "--slider-thumb-bg", "--slider-thumb-border"] },
  {
    name: "Draw Button",
    variables: ["--draw-btn-bg", "--draw-btn-bg-active", "--draw-btn-border", "--draw-btn-stroke", "--draw-btn-stroke-active"],
  },
];

const CYBERPUNK: ThemeVariables = {
  "--bg-app": "#080808",
  "--text-main": "#00f0ff",
  "--node-bg-start": "#1a1a1a",
  "--node-bg-end": "#0d0d0d",
  "--node-border": "#00f0ff",
  "--node-shadow-hard": "#003f44",
  "--node-shadow-glow": "rgba(0, 240, 255, 0.2)",
  "--node-sel-border": "#ff003c",
  "--node-sel-shadow-hard": "#5e0016",
  "--node-sel-shadow-glow": "rgba(255, 0, 60, 0.4)",
  "--edge-stroke": "#00f0ff",
  "--edge-shadow": "rgba(0, 240, 255, 0.5)",
  "--handle-bg": "#333",
  "--handle-border": "#00f0ff",
  "--handle-shadow-inset": "#00f0ff",
  "--knob-bg-0": "#222",
  "--knob-bg-360": "#111",
  "--knob-border": "#333",
  "--knob-shadow-inset": "#000",
  "--knob-glow": "rgba(0, 240, 255, 0.2)",
  "--knob-indicator": "#00f0ff",
  "--knob-value": "#888",
  "--knob-label": "#777",
  "--panel-bg": "#1a1a1a",
  "--panel-border": "#333",
  "--panel-text": "#888",
  "--scroll-track": "#111",
  "--scroll-thumb": "#444",
  "--scroll-thumb-hover": "#fff",
  "--lfo-grid-stroke": "#333",
  "--lfo-anchor-fill": "#fff",
  "--lfo-anchor-stroke": "#555",
  "--lfo-control-fill": "#ccc",
  "--lfo-control-stroke": "#555",
  "--btn-bg": "#1a1a1a",
  "--btn-bg-hover": "#252525",
  "--btn-border": "#333333",
  "--btn-border-hover": "#555",
  "--btn-text": "#888888",
  "--btn-text-hover": "#ccc",
  "--btn-active-bg": "rgba(0, 240, 255, 0.2)",
  "--btn-active-border": "#00f0ff",
  "--btn-active-text": "#00f0ff",
  "--btn-active-shadow": "rgba(0, 240, 255, 0.4)",
  "--btn-danger-bg": "rgba(255, 68, 68, 0.2)",
  "--btn-danger-border": "#ff4444",
  "--btn-danger-text": "#ff4444",
  "--btn-danger-shadow": "rgba(255, 68, 68, 0.4)",
  "--btn-danger-hover-text": "#ff6666",
  "--btn-danger-inactive-text": "#cc4444",
  "--slider-track-bg": "#333",
  "--slider-range-bg": "rgba(0, 240, 255, 0.4)",
  "--slider-thumb-bg": "#00f0ff",
  "--slider-thumb-border": "#1a1a1a",
  "--draw-btn-bg": "#222",
  "--draw-btn-bg-active": "#00f0ff",
  "--draw-btn-border": "#333",
  "--draw-btn-stroke": "#888",
  "--draw-btn-stroke-active": "#000",
};

// The other themes are written from a few base colours: the background, the
// text, the accent (node border, edges, handles, active controls), the
// selection colour and, for the themes that have their own, the danger colour.
type Palette = { bg: string; text: string; accent: string; selection: string; danger?: string };

type Rgb = [number, number, number];

function rgb(hex: string): Rgb {
  const digits = hex.slice(1);
  const full = digits.length === 3 ? [...digits].map((d) => d + d).join("") : digits;
  return [0, 2, 4].map((i) => parseInt(full.slice(i, i + 2), 16)) as Rgb;
}

function hex([r, g, b]: Rgb): string {
  return "#" + [r, g, b].map((c) => Math.round(c).toString(16).padStart(2, "0")).join("");
}

/** The colour `amount` of the way from a to b. */
function mix(a: string, b: string, amount: number): string {
  const [x, y] = [rgb(a), rgb(b)];
  return hex([0, 1, 2].map((i) => x[i] + (y[i] - x[i]) * amount) as Rgb);
}

function rgba(color: string, alpha: number): string {
  return `rgba(${rgb(color).join(", ")}, ${alpha})`;
}

function isDark(color: string): boolean {
  const [r, g, b] = rgb(color);
  return 0.299 * r + 0.587 * g + 0.114 * b < 128;
}

function paletteVariables({ bg, text, accent, selection, danger }: Palette): ThemeVariables {
  const tone = (amount: number) => mix(bg, text, amount);
  const tint = mix(text, accent, 0.5);
  const ink = isDark(bg) ? "#000000" : "#ffffff";
  const line = tone(0.18);
  const lineHover = tone(0.3);
  const muted = tone(0.55);
  const bright = tone(0.85);
  const surface = tone(0.07);
  const knobBg = tone(0.1);
  const variables: ThemeVariables = {
    "--bg-app": bg,
    "--text-main": text,
    "--node-bg-start": mix(bg, tint, 0.1),
    "--node-bg-end": mix(bg, tint, 0.04),
    "--node-border": accent,
    "--node-shadow-hard": mix(bg, accent, 0.3),
    "--node-shadow-glow": rgba(accent, 0.2),
    "--node-sel-border": selection,
    "--node-sel-shadow-hard": mix(bg, selection, 0.35),
    "--node-sel-shadow-glow": rgba(selection, 0.4),
    "--edge-stroke": accent,
    "--edge-shadow": rgba(accent, 0.5),
    "--handle-bg": line,
    "--handle-border": accent,
    "--handle-shadow-inset": accent,
    "--knob-bg-0": knobBg,
    "--knob-bg-360": tone(0.04),
    "--knob-border": line,
    "--knob-shadow-inset": ink,
    "--knob-glow": rgba(accent, 0.2),
    "--knob-indicator": accent,
    "--knob-value": muted,
    "--knob-label": tone(0.45),
    "--panel-bg": surface,
    "--panel-border": line,
    "--panel-text": muted,
    "--scroll-track": tone(0.04),
    "--scroll-thumb": tone(0.25),
    "--scroll-thumb-hover": text,
    "--lfo-grid-stroke": line,
    "--lfo-anchor-fill": mix(text, isDark(bg) ? "#ffffff" : "#000000", 0.5),
    "--lfo-anchor-stroke": lineHover,
    "--lfo-control-fill": bright,
    "--lfo-control-stroke": lineHover,
    "--btn-bg": surface,
    "--btn-bg-hover": tone(0.12),
    "--btn-border": line,
    "--btn-border-hover": lineHover,
    "--btn-text": muted,
    "--btn-text-hover": bright,
    "--btn-active-bg": rgba(accent, 0.2),
    "--btn-active-border": accent,
    "--btn-active-text": accent,
    "--btn-active-shadow": rgba(accent, 0.4),
  };
  if (danger) {
    Object.assign(variables, {
      "--btn-danger-bg": rgba(danger, 0.2),
      "--btn-danger-border": danger,
      "--btn-danger-text": danger,
      "--btn-danger-shadow": rgba(danger, 0.4),
      "--btn-danger-hover-text": mix(danger, "#ffffff", 0.25),
      "--btn-danger-inactive-text": mix(danger, bg, 0.2),
    });
  }
  Object.assign(variables, {
    "--slider-track-bg": line,
    "--slider-range-bg": rgba(accent, 0.4),
    "--slider-thumb-bg": accent,
    "--slider-thumb-border": surface,
    "--draw-btn-bg": knobBg,
    "--draw-btn-bg-active": accent,
    "--draw-btn-border": line,
    "--draw-btn-stroke": muted,
    "--draw-btn-stroke-active": ink,
  });
  return variables;
}

function theme(id: string, label: string, color: string, palette: Palette): ThemeRecord {
  return { id, label, color, variables: paletteVariables(palette) };
}

export const FACTORY_THEMES: ThemeRecord[] = [
  theme("ruby", "Ruby", "#a61735", { bg: "#000000", text: "#f99dae", accent: "#c61940", selection: "#ffd166" }),
  theme("rosy-glow", "Rosy Glow", "#c43862", { bg: "#160710", text: "#eca4b8", accent: "#c43862", selection: "#ffe08a" }),
  theme("pinkish-hue", "Pinkish Hue", "#d07090", {
    bg: "#160a10",
    text: "#eaaebc",
    accent: "#d07090",
    selection: "#9fe7ff",
  }),
  theme("sunset", "Sunset", "#f06460", { bg: "#180808", text: "#f8aca6", accent: "#f06460", selection: "#ffd36b" }),
  theme("honey", "Honey", "#daa030", { bg: "#161208", text: "#ecce96", accent: "#daa030", selection: "#ff7a59" }),
  theme("forest", "Forest", "#56ab2f", { bg: "#0a1208", text: "#a0d48a", accent: "#56ab2f", selection: "#ffcc33" }),
  theme("ocean", "Ocean", "#00bcd4", { bg: "#081214", text: "#ffffff", accent: "#00bcd4", selection: "#ff6f91" }),
  { id: "cyberpunk", label: "Cyberpunk", color: "#00f0ff", variables: CYBERPUNK },
  theme("sapphire", "Sapphire", "#1a78cc", { bg: "#080a12", text: "#faf3d4", accent: "#1a78cc", selection: "#ffb347" }),
  theme("lavender", "Lavender", "#a07ad6", { bg: "#0d0b17", text: "#faf3d4", accent: "#a07ad6", selection: "#7fe0c0" }),
  theme("dracula", "Dracula", "#d8b8ff", { bg: "#242236", text: "#eae0f8", accent: "#d8b8ff", selection: "#ff79c6" }),
  theme("pastel", "Pastel", "#B5EAD7", {
    bg: "#292929",
    text: "#FFB7B2",
    accent: "#B5EAD7",
    selection: "#C7CEEA",
    danger: "#FF9AA2",
  }),
  theme("coffee", "Coffee", "#a1887f", {
    bg: "#261e1b",
    text: "#d7ccc8",
    accent: "#a1887f",
    selection: "#e6b35a",
    danger: "#e57373",
  }),
  theme("retro", "Retro", "#a8b0b8", { bg: "#e4e6ea", text: "#3c4248", accent: "#8e949c", selection: "#d9534f" }),
  theme("midnight", "Midnight", "#555555", { bg: "#080808", text: "#b0b0b0", accent: "#555555", selection: "#e0e0e0" }),
];
