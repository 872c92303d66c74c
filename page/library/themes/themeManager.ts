// The page's theme list: the records the native side sends in "themesLoaded",
// the style sheet that turns each record into CSS variables for whatever
// carries its id, and colour and label lookups for the rest of the page.
//
// Theme files are user data that ends up inside a style sheet, so ids are
// escaped as CSS identifiers, variable names must be plain custom-property
// names, and a value that could end the declaration or the rule, open a
// comment or a string, use an escape, or load anything is left out (that
// variable then falls back to the defaults). A record without a "variables"
// object gets no rule; the other themes keep theirs.
import { decodeBase64Json, isPlainObject } from "../../core/bridge/decode";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import type { ThemeRecord } from "./factoryThemes";

export type ThemeSummary = { id: string; label: string; color: string };

/** Set on every rule before the theme's own variables (the style sheet's root has the same). */
export const STRUCTURAL_DEFAULTS: [string, string][] = [
  ["--node-border-width", "3px"],
  ["--node-border-style", "solid"],
  ["--node-bg-image", "linear-gradient(145deg, var(--node-bg-start), var(--node-bg-end))"],
  ["--node-bg-origin", "padding-box"],
  ["--node-bg-clip", "border-box"],
  ["--node-shadow-extra", "0 0 0 transparent"],
  ["--node-shadow-inset", "inset 0 0 0 transparent"],
  ["--node-sel-border-style", "solid"],
  ["--node-sel-bg-image", "linear-gradient(145deg, var(--node-bg-start), var(--node-bg-end))"],
  ["--node-sel-bg-origin", "padding-box"],
  ["--node-sel-bg-clip", "border-box"],
  ["--node-sel-shadow-extra", "0 0 0 transparent"],
  ["--node-sel-shadow-inset", "inset 0 0 0 transparent"],
];

/** Display order of the factory themes, with the dot colours used before any list arrived. */
export const FACTORY_THEME_ORDER: ThemeSummary[] = [
  { id: "ruby", label: "Ruby", color: "#E53935" },
  { id: "rosy-glow", label: "Rosy Glow", color: "#E91E63" },
  { id: "pinkish-hue", label: "Pinkish Hue", color: "#F48FB1" },
  { id: "sunset", label: "Sunset", color: "#ff6b6b" },
  { id: "honey", label: "Honey", color: "#FFF59D" },
  { id: "forest", label: "Forest", color: "#56ab2f" },
  { id: "ocean", label: "Ocean", color: "#00bcd4" },
  { id: "cyberpunk", label: "Cyberpunk", color: "#00f0ff" },
  { id: "sapphire", label: "Sapphire", color: "#1E88E5" },
  { id: "lavender", label: "Lavender", color: "#9370db" },
  { id: "dracula", label: "Dracula", color: "#bd93f9" },
  { id: "pastel", label: "Pastel", color: "#B5EAD7" },
  { id: "coffee", label: "Coffee", color: "#a1887f" },
  { id: "retro", label: "Retro", color: "#e0e0e0" },
  { id: "midnight", label: "Midnight", color: "#333333" },
];

export const DYNAMIC_THEMES_ID = "dynamic-themes";

let _themes: ThemeRecord[] = [];
let _loading = true;
const _listeners = new Set<() => void>();
let _listenerAttached = false;

export function getThemes(): ThemeRecord[] {
  return [..._themes];
}

export function isLoadingThemes(): boolean {
  return _loading;
}

export function subscribeToThemes(callback: () => void): () => void {
  _listeners.add(callback);
  return () => void _listeners.delete(callback);
}

/** Sends the records to be written as theme files, each marked as a factory theme. */
export function initFactoryThemes(records: ThemeRecord[]): void {
  sendToJuce(
    "INIT_FACTORY_THEMES",
    records.map((record) => ({ ...record, factory: true })),
  );
}

// CSS.escape as the CSS Object Model defines it, for where the page runs
// without it (the unit tests' simulated DOM).
export function cssEscape(text: string): string {
  if (typeof CSS !== "undefined" && typeof CSS.escape === "function") return CSS.escape(text);
  let out = "";
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    const char = text[i];
    if (code === 0) out += "\uFFFD";
    else if ((code >= 0x1 && code <= 0x1f) || code === 0x7f) out += `\\${code.toString(16)} `;
    else if (i === 0 && code >= 0x30 && code <= 0x39) out += `\\${code.toString(16)} `;
    else if (i === 1 && code >= 0x30 && code <= 0x39 && text.charCodeAt(0) === 0x2d) out += `\\${code.toString(16)} `;
    else if (i === 0 && char === "-" && text.length === 1) out += "\\-";
    else if (code >= 0x80 || char === "-" || char === "_" || /[0-9A-Za-z]/.test(char)) out += char;
    else out += `\\${char}`;
  }
  return out;
}

const VARIABLE_NAME = /^--[A-Za-z0-9_-]+$/;
const UNSAFE_VALUE = /[;{}<\\"']|\/\*|url\(/i;

/** Whether a variable from a theme file may go into the style sheet. */
export function isSafeVariable(name: unknown, value: unknown): value is string {
  return typeof name === "string" && VARIABLE_NAME.test(name) && typeof value === "string" && !UNSAFE_VALUE.test(value);
}

/** What a theme's rule applies to: elements carrying its id, and nodes by class or style. */
export function themeSelector(themeId: string): string {
  const id = cssEscape(themeId);
  return [`[data-theme="${id}"]`, `.react-flow__node.theme-${id}`, `.react-flow__node[style*="--node-theme: ${id}"]`].join(", ");
}

function themeRule(record: ThemeRecord): string {
  const selector = themeSelector(record.id);
  const lines = STRUCTURAL_DEFAULTS.map(([name, value]) => `  ${name}: ${value};`);
  for (const [name, value] of Object.entries(record.variables))
    if (isSafeVariable(name, value)) lines.push(`  ${name}: ${value};`);
  return `${selector} {\n${lines.join("\n")}\n}`;
}

/** The style sheet text for the records: one rule per record that has variables. */
export function themeCss(records: readonly unknown[]): string {
  return records
    .filter((record): record is ThemeRecord => isPlainObject(record) && typeof record.id === "string" && isPlainObject(record.variables))
    .map(themeRule)
    .join("\n\n");
}

/** Rewrites the page's theme style sheet for the records. */
export function injectThemeCss(records: readonly unknown[]): void {
  let element = document.getElementById(DYNAMIC_THEMES_ID);
  if (!element) {
    element = document.createElement("style");
    element.id = DYNAMIC_THEMES_ID;
    document.head.appendChild(element);
  }
  element.textContent = themeCss(records);
}

/** Handles one "themesLoaded" detail: Base64 JSON of the list of theme records. */
export function receiveThemes(detail: unknown): void {
  if (typeof detail !== "string") return;
  let records: ThemeRecord[];
  try {
    const list = decodeBase64Json(detail);
    if (!Array.isArray(list)) throw new TypeError("the theme list is not an array");
    // Records that cannot be named are of no use to any lookup.
    records = list.filter((record) => isPlainObject(record) && typeof record.id === "string") as ThemeRecord[];
  } catch (error) {
    console.error("[useThemeManager] Failed to decode themes:", error);
    return;
  }
  _themes = records;
  _loading = false;
  injectThemeCss(_themes);
  for (const listener of [..._listeners]) listener();
  window.dispatchEvent(new CustomEvent("themesUpdated", { detail: getThemes() }));
}

/** Installs the "themesLoaded" listener, once per page. */
export function attachThemesListener(): void {
  if (_listenerAttached) return;
  _listenerAttached = true;
  window.addEventListener("themesLoaded", (event) => receiveThemes((event as CustomEvent).detail));
}

const factoryPosition = new Map(FACTORY_THEME_ORDER.map((theme, index) => [theme.id, index]));

/** The themes to offer: the list in factory order, other themes after it as received. */
export function getAvailableThemes(): ThemeSummary[] {
  if (_themes.length === 0) return FACTORY_THEME_ORDER.map((theme) => ({ ...theme }));
  const summaries = _themes.map((record, index) => ({
    summary: { id: record.id, label: getThemeLabel(record.id), color: getThemeColor(record.id) },
    rank: factoryPosition.get(record.id) ?? FACTORY_THEME_ORDER.length,
    index,
  }));
  summaries.sort((a, b) => a.rank - b.rank || a.index - b.index);
  return summaries.map((entry) => entry.summary);
}

// A record's own text when it has one (theme files may hold anything), else
// the factory order's.
function lookup(id: string, key: "color" | "label"): string | undefined {
  const value: unknown = _themes.find((theme) => theme.id === id)?.[key];
  if (typeof value === "string") return value;
  return FACTORY_THEME_ORDER.find((theme) => theme.id === id)?.[key];
}

export function getThemeColor(id: string): string {
  return lookup(id, "color") ?? "#888";
}

export function getThemeLabel(id: string): string {
  return lookup(id, "label") ?? id;
}
