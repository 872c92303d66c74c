import { describe, expect, it } from "vitest";
import {
  addTag,
  customTag,
  getCurrentTagCategory,
  getTagCategoryIds,
  getTagCategoryLabel,
  getTagCategoryTags,
  parseTagsText,
  pickerTags,
  toggleTag,
} from "./tagVocabulary";
import type { GlobalSettings } from "../../core/store/useAppStore";

const SEEDED: GlobalSettings = {
  tagCategories: "music,soundDesign",
  "tagCategoryLabel.music": "Music",
  "tagCategoryLabel.soundDesign": "Sound Design",
  "tags.music": "filter,sweep,lfo",
  "tags.soundDesign": "ambience, whoosh ,,rumble",
  tagCategory: "music",
};

describe("the tag vocabulary from the user settings", () => {
  const cases: [string, GlobalSettings, { ids: string[]; current: string; labels: string[] }][] = [
    ["the seeded settings", SEEDED, { ids: ["music", "soundDesign"], current: "music", labels: ["Music", "Sound Design"] }],
    ["no settings yet", {}, { ids: ["music", "soundDesign"], current: "music", labels: ["Music", "Sound Design"] }],
    [
      "a hand-edited category without a label, chosen",
      { tagCategories: " drums , ,music", tagCategory: "drums", "tagCategoryLabel.music": "" },
      { ids: ["drums", "music"], current: "drums", labels: ["drums", "Music"] },
    ],
    [
      "a stored category that came back as a boolean",
      { tagCategories: "fx,music", tagCategory: false },
      { ids: ["fx", "music"], current: "fx", labels: ["fx", "Music"] },
    ],
  ];
  it.each(cases)("%s", (_, settings, expected) => {
    const ids = getTagCategoryIds(settings);
    expect(ids).toEqual(expected.ids);
    expect(getCurrentTagCategory(settings)).toBe(expected.current);
    expect(ids.map((id) => getTagCategoryLabel(settings, id))).toEqual(expected.labels);
  });

  it("reads a category's tags as a trimmed comma list, and none when absent or not text", () => {
    expect(getTagCategoryTags(SEEDED, "soundDesign")).toEqual(["ambience", "whoosh", "rumble"]);
    expect(getTagCategoryTags(SEEDED, "drums")).toEqual([]);
    expect(getTagCategoryTags({ "tags.music": true }, "music")).toEqual([]);
  });
});

describe("the tags text", () => {
  type Case = [name: string, text: string, tags: string[], tag: string, toggled: string, added: string];
  const cases: Case[] = [
    ["empty", "", [], "lfo", "lfo", "lfo"],
    ["appending", "edm, bass", ["edm", "bass"], "lfo", "edm, bass, lfo", "edm, bass, lfo"],
    ["removing", "edm, lfo, bass", ["edm", "lfo", "bass"], "lfo", "edm, bass", "edm, lfo, bass"],
    ["untidy text", " edm ,, lfo,edm ", ["edm", "lfo"], "edm", "lfo", "edm, lfo"],
  ];
  it.each(cases)("%s", (_, text, tags, tag, toggled, added) => {
    expect(parseTagsText(text)).toEqual(tags);
    expect(toggleTag(text, tag)).toBe(toggled);
    expect(addTag(text, tag)).toBe(added);
  });
});

describe("the tag picker's words", () => {
  it("offers the category's tags and every tag a record uses, once each, by character code", () => {
    const records = [
      { id: "a", name: "a", tags: ["zeta", "lfo", "Glitch"] },
      { id: "b", name: "b", tags: ["alpha"] },
      { id: "c", name: "c" },
    ];
    expect(pickerTags(["sweep", "lfo"], records)).toEqual(["Glitch", "alpha", "lfo", "sweep", "zeta"]);
  });

  const cases: [string, string, GlobalSettings, ReturnType<typeof customTag>][] = [
    ["a new tag joins the current category's list", " Glitch ", SEEDED, { tag: "glitch", setting: { key: "tags.music", value: "filter,sweep,lfo,glitch" } }],
    ["a tag the list has changes no setting", "LFO", SEEDED, { tag: "lfo", setting: null }],
    ["a list the settings lack is made", "Kick", { tagCategory: "drums" }, { tag: "kick", setting: { key: "tags.drums", value: "kick" } }],
    ["a blank text adds nothing", "   ", SEEDED, null],
  ];
  it.each(cases)("%s", (_, typed, settings, expected) => {
    expect(customTag(settings, typed)).toEqual(expected);
  });
});
