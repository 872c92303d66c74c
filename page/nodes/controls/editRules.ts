// When the label and value editors send what was typed.

/** The label a committed edit sends: trimmed, "PARAM" when empty; null when unchanged. */
export function labelToCommit(typed: string, stored: string, fallback = "PARAM"): string | null {
  const label = typed.trim() || fallback;
  return label === stored ? null : label;
}

/** The raw text a committed value edit sends; null when it is empty. */
export function valueTextToCommit(typed: string): string | null {
  const text = typed.trim();
  return text === "" ? null : text;
}
