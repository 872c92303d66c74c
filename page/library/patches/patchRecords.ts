// The patch library as the page sees it: the records the native side sends in
// "patchesLoaded", the browser's categories and filters, the FX names a patch
// needs, and the records the page writes back. Records are kept exactly as
// received; the readers below make sense of hand-made files that lack a field.
import { decodeBase64Json, isPlainObject } from "../../core/bridge/decode";

/** One stored patch. The native side keeps every key the page writes. */
export interface PatchRecord {
  id: string;
  name: string;
  category?: string;
  tags?: string[];
  author?: string;
  description?: string;
  favorite?: boolean;
  createdAt?: number;
  /** PNG picture of the saved nodes as a data URL; absent when there is none. */
  preview?: string;
  /** The patch text; added by the native side when it captures the nodes. */
  data?: string;
  [key: string]: unknown;
}

export type LoadMode = "on-track" | "below-track" | "new-track";

export const PATCH_CATEGORIES: { id: string; label: string }[] = [
  { id: "all", label: "All Patches" },
  { id: "effects", label: "Effects" },
  { id: "modulation", label: "Modulation" },
  { id: "utility", label: "Utility" },
  { id: "templates", label: "Templates" },
  { id: "user", label: "My Patches" },
];

/** The categories a record can be filed under (every one but "all"). */
export const RECORD_CATEGORIES = PATCH_CATEGORIES.filter((category) => category.id !== "all");

export function categoryLabel(id: string): string | undefined {
  return RECORD_CATEGORIES.find((category) => category.id === id)?.label;
}

/** The records of a "patchesLoaded" detail; anything but Base64 JSON of an array gives none. */
export function decodePatchesFromEvent(detail: unknown): PatchRecord[] {
  try {
    const list = decodeBase64Json(detail);
    return Array.isArray(list) ? (list.filter(isPlainObject) as PatchRecord[]) : [];
  } catch {
    return [];
  }
}

// Readers for what the list, the tag bar and the search show: hand-made files
// may hold other types, or nothing, under these keys.
export const recordName = (record: PatchRecord): string => (typeof record.name === "string" ? record.name : "");
export const recordAuthor = (record: PatchRecord): string => (typeof record.author === "string" ? record.author : "");
export const recordTags = (record: PatchRecord): string[] =>
  Array.isArray(record.tags) ? record.tags.filter((tag): tag is string => typeof tag === "string") : [];
export const recordText = (value: unknown): string => (typeof value === "string" ? value : "");

export interface PatchFilter {
  category: string;
  favoritesOnly: boolean;
  tags: ReadonlySet<string>;
  search: string;
}

/** The records the list shows, in the order received. */
export function filterPatches(records: PatchRecord[], filter: PatchFilter): PatchRecord[] {
  const query = filter.search.toLowerCase().trim();
  return records.filter((record) => {
    if (filter.category !== "all" && record.category !== filter.category) return false;
    if (filter.favoritesOnly && record.favorite !== true) return false;
    const tags = recordTags(record);
    if (filter.tags.size > 0 && !tags.some((tag) => filter.tags.has(tag))) return false;
    if (!query) return true;
    return (
      recordName(record).toLowerCase().includes(query) ||
      tags.some((tag) => tag.includes(query)) ||
      recordAuthor(record).toLowerCase().includes(query)
    );
  });
}

/** Every tag of the records in the category ("all": of every record), sorted. */
export function tagBarTags(records: PatchRecord[], category: string): string[] {
  const tags = new Set<string>();
  for (const record of records)
    if (category === "all" || record.category === category) for (const tag of recordTags(record)) tags.add(tag);
  return [...tags].sort();
}

/**
 * The names of the FX a patch's knob nodes point at: every Name="..." in the
 * first PatchParams element of the patch text, each once, in the order met.
 */
export function extractFxNames(data: unknown): string[] {
  if (typeof data !== "string") return [];
  // An opening tag, not a self-closed one, up to the next closing tag.
  const section = /<PatchParams(?:\s[^>]*[^/>])?\s*>([\s\S]*?)<\/PatchParams>/.exec(data);
  if (!section) return [];
  const names: string[] = [];
  for (const match of section[1].matchAll(/\bName="([^"]*)"/g)) {
    const name = xmlAttributeText(match[1]);
    if (!names.includes(name)) names.push(name);
  }
  return names;
}

const XML_ENTITIES: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" };

/** An XML attribute value as text: its character and entity references resolved. */
function xmlAttributeText(value: string): string {
  return value.replace(/&(#x[0-9a-f]+|#[0-9]+|amp|lt|gt|quot|apos);/gi, (reference, body: string) => {
    if (body[0] !== "#") return XML_ENTITIES[body.toLowerCase()] ?? reference;
    const code = body[1] === "x" || body[1] === "X" ? parseInt(body.slice(2), 16) : parseInt(body.slice(1), 10);
    return code <= 0x10ffff ? String.fromCodePoint(code) : reference;
  });
}

/** Whether a stored preview is a PNG data URL, the only kind the browser shows. */
export function isPngPreview(preview: unknown): preview is string {
  return typeof preview === "string" && /^data:image\/png[;,]/.test(preview);
}

/** A new record id: "patch-", the time in base 36, "-", four base-36 characters of a random number. */
export function newPatchId(now: number = Date.now(), random: number = Math.random()): string {
  return `patch-${now.toString(36)}-${random.toString(36).substring(2, 6)}`;
}

/** The record of the save dialog, without the patch text the native side adds. */
export function newPatchMeta(fields: {
  id: string;
  name: string;
  category: string;
  tags: string[];
  description: string;
  createdAt: number;
  preview: string | null;
}): PatchRecord {
  const meta: PatchRecord = {
    id: fields.id,
    name: fields.name.trim(),
    category: fields.category,
    tags: fields.tags,
    author: "User",
    description: fields.description.trim(),
    favorite: false,
    createdAt: fields.createdAt,
  };
  if (fields.preview) meta.preview = fields.preview;
  return meta;
}

export interface PatchEdit {
  name: string;
  description: string;
  author: string;
  category: string;
  tags: string[];
}

/** The record with its edited information; an empty name keeps the old one. Everything else stays. */
export function editedRecord(record: PatchRecord, edit: PatchEdit): PatchRecord {
  const name = edit.name.trim();
  return {
    ...record,
    name: name || record.name,
    description: edit.description.trim(),
    author: edit.author.trim(),
    category: edit.category,
    tags: edit.tags,
  };
}

/** The record whose name matches, ignoring case and the spaces around the typed one. */
export function findNameConflict(records: PatchRecord[], name: string): PatchRecord | undefined {
  const wanted = name.trim().toLowerCase();
  return records.find((record) => recordName(record).toLowerCase() === wanted);
}

/** The canvas point a loaded patch is placed at: the browser's origin rounded, else 350, 250. */
export function loadPatchPayload(patchId: string, origin: { x: number; y: number } | null, loadMode: LoadMode) {
  return {
    patchId,
    dropX: origin ? Math.round(origin.x) : 350,
    dropY: origin ? Math.round(origin.y) : 250,
    loadMode,
  };
}

/** The canvas nodes a patch is made of: the selected ones and every node inside a selected comment. */
export function selectedNodeIdsWithMembers(
  nodes: ReadonlyArray<{ id: string; type?: string; selected?: boolean; parentId?: string }>,
): string[] {
  const ids = nodes.filter((node) => node.selected).map((node) => node.id);
  const comments = new Set(nodes.filter((node) => node.selected && node.type === "comment").map((node) => node.id));
  for (const node of nodes) if (node.parentId && comments.has(node.parentId) && !ids.includes(node.id)) ids.push(node.id);
  return ids;
}
