import { describe, expect, it } from "vitest";
import {
  decodePatchesFromEvent,
  editedRecord,
  extractFxNames,
  filterPatches,
  findNameConflict,
  isPngPreview,
  loadPatchPayload,
  newPatchId,
  newPatchMeta,
  selectedNodeIdsWithMembers,
  tagBarTags,
  type PatchFilter,
  type PatchRecord,
} from "./patchRecords";
import { base64Json } from "../../tests/support/juceDouble";

const record = (id: string, fields: Partial<PatchRecord> = {}): PatchRecord => ({
  id,
  name: id,
  category: "user",
  tags: [],
  author: "User",
  favorite: false,
  ...fields,
});

const LIBRARY: PatchRecord[] = [
  record("sub", { name: "Sub Bass", category: "effects", tags: ["low"] }),
  record("wob", { name: "Wobble", category: "modulation", tags: ["bass", "edm"], favorite: true }),
  record("pad", { name: "Pad Sweep", category: "modulation", tags: ["lfo"], author: "Bassman" }),
  record("gate", { name: "Gate", category: "utility", tags: ["Bass", "rhythm"] }),
  // Hand-made files may lack fields or hold other types.
  { id: "odd", name: 42 as unknown as string, tags: "bass" as unknown as string[] },
];

const ids = (records: PatchRecord[]) => records.map((r) => r.id);
const filter = (change: Partial<PatchFilter>): PatchFilter => ({
  category: "all",
  favoritesOnly: false,
  tags: new Set(),
  search: "",
  ...change,
});

describe("the shown list", () => {
  const cases: [string, Partial<PatchFilter>, string[]][] = [
    ["everything", {}, ["sub", "wob", "pad", "gate", "odd"]],
    ["a category", { category: "modulation" }, ["wob", "pad"]],
    ["favourites", { favoritesOnly: true }, ["wob"]],
    ["either of two tags", { tags: new Set(["edm", "lfo"]) }, ["wob", "pad"]],
    ["a tag, which is compared exactly", { tags: new Set(["bass"]) }, ["wob"]],
    ["a search in names, tags and authors", { search: "  BASS " }, ["sub", "wob", "pad"]],
    ["a search for part of a tag", { search: "rhy" }, ["gate"]],
    ["every filter at once", { category: "modulation", favoritesOnly: true, tags: new Set(["edm"]), search: "wob" }, ["wob"]],
    ["a search nothing matches", { search: "zzz" }, []],
  ];
  it.each(cases)("%s", (_, change, expected) => {
    expect(ids(filterPatches(LIBRARY, filter(change)))).toEqual(expected);
  });

  it("offers the tags of the category's records, sorted, each once", () => {
    expect(tagBarTags(LIBRARY, "all")).toEqual(["Bass", "bass", "edm", "lfo", "low", "rhythm"]);
    expect(tagBarTags(LIBRARY, "modulation")).toEqual(["bass", "edm", "lfo"]);
    expect(tagBarTags(LIBRARY, "templates")).toEqual([]);
  });
});

describe("the required FX of a patch", () => {
  const cases: [string, unknown, string[]][] = [
    [
      "names of the first PatchParams, once each, in order",
      `<Patch><PatchParams><Param Name="ReaEQ" Index="1"/><Param Name="Vital" /><Param Name="ReaEQ"/></PatchParams>` +
        `<PatchParams><Param Name="Later"/></PatchParams></Patch>`,
      ["ReaEQ", "Vital"],
    ],
    ["an attribute merely ending in Name", `<PatchParams><P FxName="No" Name="Yes"/></PatchParams>`, ["Yes"]],
    ["escaped characters", `<PatchParams><P Name="A &amp; B &quot;C&quot; &#233;"/></PatchParams>`, ['A & B "C" é']],
    ["no PatchParams", `<Patch><Macros><M Name="x"/></Macros></Patch>`, []],
    ["an empty self-closed PatchParams", `<Patch><PatchParams/><Macros Name="x"/></Patch>`, []],
    ["an opening tag never closed", `<Patch><PatchParams><P Name="x"/>`, []],
    ["no text", undefined, []],
    ["a number", 7, []],
  ];
  it.each(cases)("%s", (_, data, expected) => {
    expect(extractFxNames(data)).toEqual(expected);
  });
});

describe("decoding the library message", () => {
  const cases: [string, unknown, PatchRecord[]][] = [
    ["an array of records", base64Json([record("a"), record("ü-b", { name: "Größe" })]), [record("a"), record("ü-b", { name: "Größe" })]],
    ["an empty array", base64Json([]), []],
    ["an object", base64Json({ id: "a" }), []],
    ["bad Base64", "%%%", []],
    ["Base64 of broken JSON", btoa("[{"), []],
    ["no text", { detail: [] }, []],
    ["nothing", undefined, []],
  ];
  it.each(cases)("%s", (_, detail, expected) => {
    expect(decodePatchesFromEvent(detail)).toEqual(expected);
  });
});

describe("records the page writes", () => {
  it("makes ids of the time and a random part in base 36", () => {
    expect(newPatchId(1_700_000_000_000, 0.123456789)).toBe(`patch-${(1_700_000_000_000).toString(36)}-4fzz`);
    expect(newPatchId()).toMatch(/^patch-[0-9a-z]+-[0-9a-z]{1,4}$/);
  });

  it("writes the save dialog's record in the library's key order, with a preview only when there is one", () => {
    const fields = { id: "patch-1", name: "  Lead ", category: "effects", tags: ["a"], description: " d ", createdAt: 5 };
    const meta = newPatchMeta({ ...fields, preview: "data:image/png;base64,AAA" });
    expect(Object.keys(meta)).toEqual(["id", "name", "category", "tags", "author", "description", "favorite", "createdAt", "preview"]);
    expect(meta).toMatchObject({ name: "Lead", author: "User", description: "d", favorite: false });
    expect("preview" in newPatchMeta({ ...fields, preview: null })).toBe(false);
  });

  it("edits a record's information and keeps the rest, and an empty name keeps the old one", () => {
    const stored = record("p", { name: "Old", favorite: true, createdAt: 9, preview: "data:image/png;base64,A", data: "<Patch/>" });
    const edit = { name: "  ", description: " new ", author: " Me ", category: "utility", tags: ["x"] };
    expect(editedRecord(stored, edit)).toEqual({ ...stored, name: "Old", description: "new", author: "Me", category: "utility", tags: ["x"] });
    expect(editedRecord(stored, { ...edit, name: " New " }).name).toBe("New");
  });

  it("finds a name conflict whatever the case and the spaces around the typed name", () => {
    expect(findNameConflict(LIBRARY, "  wobble ")?.id).toBe("wob");
    expect(findNameConflict(LIBRARY, "Wobble 2")).toBeUndefined();
  });

  it("shows only PNG data URLs as previews", () => {
    expect([
      "data:image/png;base64,AAA",
      "data:image/svg+xml;base64,AAA",
      "http://example.com/a.png",
      "javascript:alert(1)",
      42,
    ].map(isPngPreview)).toEqual([true, false, false, false, false]);
  });

  it("places a loaded patch at the rounded origin, else at 350, 250", () => {
    expect(loadPatchPayload("p", { x: 120.7, y: -3.2 }, "below-track")).toEqual({ patchId: "p", dropX: 121, dropY: -3, loadMode: "below-track" });
    expect(loadPatchPayload("p", null, "new-track")).toEqual({ patchId: "p", dropX: 350, dropY: 250, loadMode: "new-track" });
  });

  it("takes the selected nodes and the members of selected comments", () => {
    const nodes = [
      { id: "macro-1", selected: true },
      { id: "comment-1", type: "comment", selected: true },
      { id: "knob-1", parentId: "comment-1" },
      { id: "knob-2", parentId: "comment-2" },
      { id: "comment-2", type: "comment" },
      { id: "lfo-1", parentId: "comment-1", selected: true },
    ];
    expect(selectedNodeIdsWithMembers(nodes)).toEqual(["macro-1", "comment-1", "lfo-1", "knob-1"]);
  });
});
