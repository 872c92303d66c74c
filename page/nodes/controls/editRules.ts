// When the label and value editors send what was typed.

/** The label a committed edit sends: trimmed, "PARAM" when empty; null when unchanged. */
export function labelToCommit(typed: string, stored: string, fallback = "PARAM"): string | null {
  const label = typed.trim() || fallback;
  return label === stored ? null : label;
}

/**
 * The raw text a committed value edit sends: trimmed; null when it is empty,
 * or when it is the text the field opened with (the field was only looked
 * at, or its edit taken back), so that leaving it changes nothing.
 */
export function valueTextToCommit(typed: string, opened: string): string | null {
  const text = typed.trim();
  return text === "" || text === opened.trim() ? null : text;
}
