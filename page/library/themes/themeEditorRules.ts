// The theme editor panel's rules, apart from any layout: colour texts for the
// colour pickers, variable names as labels, the id a "Save As" name gives, the
// live preview's style rule, and the per-variable hold-back of edits.
import { STRUCTURAL_DEFAULTS, isSafeVariable, themeSelector } from "./themeManager";

const FALLBACK_COLOR = "#888888";

const hex2 = (n: number) => Math.max(0, Math.min(255, Math.round(n))).toString(16).padStart(2, "0");

/**
 * A colour picker's "#rrggbb" for a value text: "#abc" widened, other "#..."
 * cut to seven characters, "rgb(...)"/"rgba(...)" from its first three numbers
 * (alpha dropped); anything else "#888888".
 */
export function toHex(value: string): string {
  const text = value.trim();
  if (/^#[0-9a-f]{3}$/i.test(text)) return "#" + [...text.slice(1)].map((d) => d + d).join("");
  if (text.startsWith("#")) return text.slice(0, 7);
  if (/^rgba?\(/i.test(text)) {
    const numbers = text.match(/-?\d*\.?\d+/g);
    if (numbers && numbers.length >= 3) return "#" + numbers.slice(0, 3).map((n) => hex2(Number(n))).join("");
  }
  return FALLBACK_COLOR;
}

/** Whether a colour picker can show the value: it begins with "#" or "rgb". */
export function isSimpleColor(value: string): boolean {
  const text = value.trim();
  return text.startsWith("#") || text.startsWith("rgb");
}

/** A variable's label: "--node-bg-start" → "Node Bg Start". */
export function prettyVarName(name: string): string {
  return name
    .replace(/^--/, "")
    .replace(/-/g, " ")
    .replace(/(^|\s)(\S)/g, (_, space: string, letter: string) => space + letter.toUpperCase());
}

/** The new theme's id for a "Save As" name: lower case, runs of white space as "-", nothing but a-z, 0-9 and "-". */
export function themeIdFromName(name: string): string {
  return name
    .toLowerCase()
    .replace(/\s+/g, "-")
    .replace(/[^a-z0-9-]/g, "");
}

/**
 * The live preview's rule for one theme: the theme manager's three selectors,
 * the structural defaults with the edited variables over them (a variable of
 * the same name takes the default's place), then the other variables. Values
 * the theme manager would not put into a style sheet are left out here too.
 */
export function livePreviewCss(themeId: string, variables: Record<string, string>): string {
  const body = new Map<string, string>(STRUCTURAL_DEFAULTS);
  for (const [name, value] of Object.entries(variables)) if (isSafeVariable(name, value)) body.set(name, value);
  const lines = [...body].map(([name, value]) => `  ${name}: ${value};`);
  return `${themeSelector(themeId)} {\n${lines.join("\n")}\n}`;
}

/**
 * Holds back edits per key until `delayMs` have passed since the key's last
 * edit, then sends it; `flush` sends every held edit at once, one after the
 * other in the order the keys were first held. What is sent for a key is read
 * when it is sent (the latest value), by `send`.
 */
export interface EditHoldBack<K> {
  edit(key: K): void;
  flush(): Promise<void>;
  /** Drops every held edit without sending it. */
  cancel(): void;
  pending(): K[];
}

export function createEditHoldBack<K>(delayMs: number, send: (key: K) => Promise<unknown> | unknown): EditHoldBack<K> {
  const timers = new Map<K, ReturnType<typeof setTimeout>>();
  return {
    edit(key) {
      const running = timers.get(key);
      if (running !== undefined) clearTimeout(running);
      timers.set(
        key,
        setTimeout(() => {
          timers.delete(key);
          void send(key);
        }, delayMs),
      );
    },
    async flush() {
      // Taken out of the map first, so an edit made while earlier keys are
      // being sent is held afresh rather than forgotten.
      const held = [...timers];
      timers.clear();
      for (const [key, timer] of held) {
        clearTimeout(timer);
        await send(key);
      }
    },
    cancel() {
      for (const timer of timers.values()) clearTimeout(timer);
      timers.clear();
    },
    pending: () => [...timers.keys()],
  };
}
