// The tag words offered for patches, read from the user settings (keys
// without the "global." prefix): the categories, their labels and their tag
// lists, and the tags text of the save dialog and the edit form (the chosen
// tags joined by ", ").
import type { GlobalSettings } from "../../core/store/useAppStore";
import { recordTags, type PatchRecord } from "./patchRecords";

export const TAG_CATEGORY_LABEL_FALLBACKS: Record<string, string> = { music: "Music", soundDesign: "Sound Design" };

const DEFAULT_TAG_CATEGORIES = ["music", "soundDesign"];

/** A comma list: parts trimmed, empty ones dropped. Values that are not text give none. */
function commaList(value: unknown): string[] {
  if (typeof value !== "string") return [];
  return value
    .split(",")
    .map((part) => part.trim())
    .filter((part) => part !== "");
}

const nonEmptyText = (value: unknown): string => (typeof value === "string" && value !== "" ? value : "");

export function getTagCategoryIds(settings: GlobalSettings): string[] {
  const ids = commaList(settings.tagCategories);
  return ids.length > 0 ? ids : [...DEFAULT_TAG_CATEGORIES];
}

export function getTagCategoryLabel(settings: GlobalSettings, id: string): string {
  return nonEmptyText(settings[`tagCategoryLabel.${id}`]) || TAG_CATEGORY_LABEL_FALLBACKS[id] || id;
}

export function getTagCategoryTags(settings: GlobalSettings, id: string): string[] {
  return commaList(settings[`tags.${id}`]);
}

export function getCurrentTagCategory(settings: GlobalSettings): string {
  return nonEmptyText(settings.tagCategory) || getTagCategoryIds(settings)[0] || "music";
}

/** The tags of a tags text, each once, in the order written. */
export function parseTagsText(text: string): string[] {
  return [...new Set(commaList(text))];
}

export function joinTags(tags: string[]): string {
  return tags.join(", ");
}

/** The tags text with the tag removed when it is there, else appended. */
export function toggleTag(text: string, tag: string): string {
  const tags = parseTagsText(text);
  return joinTags(tags.includes(tag) ? tags.filter((t) => t !== tag) : [...tags, tag]);
}

/** The tags text with the tag appended unless it is there already. */
export function addTag(text: string, tag: string): string {
  const tags = parseTagsText(text);
  return tags.includes(tag) ? joinTags(tags) : joinTags([...tags, tag]);
}

/** The chips of the tag picker: the category's tags and every tag a record uses, once each, by character code. */
export function pickerTags(categoryTags: string[], records: PatchRecord[]): string[] {
  const tags = new Set(categoryTags);
  for (const record of records) for (const tag of recordTags(record)) tags.add(tag);
  return [...tags].sort();
}

/**
 * A custom tag typed into the picker: the tag (trimmed, lower case) and, when
 * the current category's list lacks it, the settings entry that adds it.
 * Null for a blank text.
 */
export function customTag(
  settings: GlobalSettings,
  typed: string,
): { tag: string; setting: { key: string; value: string } | null } | null {
  const tag = typed.trim().toLowerCase();
  if (!tag) return null;
  const category = getCurrentTagCategory(settings);
  const tags = getTagCategoryTags(settings, category);
  if (tags.includes(tag)) return { tag, setting: null };
  return { tag, setting: { key: `tags.${category}`, value: [...tags, tag].join(",") } };
}
