// The tag picker of the save dialog and the edit form: the tag categories of
// the user settings, the chips of the current category and of every stored
// record, and a field for custom tags, which are added to the current
// category's list in the settings.
import { useState } from "react";
import { Tag } from "lucide-react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { useAppStore } from "../../core/store/useAppStore";
import type { PatchRecord } from "./patchRecords";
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

/** Stores a user setting on the page at once and then on the native side. */
function writeSetting(key: string, value: string) {
  useAppStore.getState().setGlobalSetting(key, value);
  sendToJuce("SET_GLOBAL_SETTING", { key, value });
}

export function TagPicker(props: {
  tagsText: string;
  onChange: (tagsText: string) => void;
  records: PatchRecord[];
  /** The dialog's picker is capped in height; the edit form's fills its panel. */
  compact?: boolean;
}) {
  const settings = useAppStore((s) => s.globalSettings);
  const [typed, setTyped] = useState("");
  const current = getCurrentTagCategory(settings);
  const chosen = new Set(parseTagsText(props.tagsText));
  const chips = pickerTags(getTagCategoryTags(settings, current), props.records);

  return (
    <div className={"tag-picker" + (props.compact ? " compact" : "")}>
      <div className="tag-picker-categories">
        {getTagCategoryIds(settings).map((id) => (
          <button
            key={id}
            type="button"
            className={"tag-picker-category" + (id === current ? " current" : "")}
            onClick={() => writeSetting("tagCategory", id)}
          >
            {getTagCategoryLabel(settings, id)}
          </button>
        ))}
      </div>
      <div className="tag-picker-chips patch-scrollbar">
        {chips.map((tag) => (
          <button
            key={tag}
            type="button"
            className={"tag-chip" + (chosen.has(tag) ? " chosen" : "")}
            onClick={() => props.onChange(toggleTag(props.tagsText, tag))}
          >
            {tag}
          </button>
        ))}
      </div>
      <div className="tag-picker-add">
        <Tag size={12} />
        <input
          className="patch-input"
          placeholder="Add custom tag..."
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
          onKeyDown={(event) => {
            if (event.key !== "Enter") return;
            event.preventDefault();
            const added = customTag(useAppStore.getState().globalSettings, typed);
            if (!added) return;
            if (added.setting) writeSetting(added.setting.key, added.setting.value);
            props.onChange(addTag(props.tagsText, added.tag));
            setTyped("");
          }}
        />
      </div>
    </div>
  );
}
