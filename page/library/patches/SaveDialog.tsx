// The save dialog of the patch browser: the canvas selection becomes a new
// stored patch. It warns about a stored patch of the same name, which the user
// renames or overwrites; the native side captures the nodes and answers with
// the new library. A save goes out at once, with the nodes as they are then:
// while the canvas is still making the patch's picture the dialog says so,
// and the picture follows on its own ("SAVE_PATCH_PREVIEW"), added to the
// record of that save alone. A page that goes away meanwhile loses only the
// picture.
import { useEffect, useRef } from "react";
import { Loader } from "lucide-react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { claimPatchPreview, useAppStore } from "../../core/store/useAppStore";
import { CategoryDropdown } from "./CategoryDropdown";
import { TagPicker } from "./TagPicker";
import { findNameConflict, newPatchId, newPatchMeta, type PatchRecord } from "./patchRecords";
import { parseTagsText } from "./tagVocabulary";

// The latest save of each record id whose picture is still being made: a
// picture made for an earlier save of the id (an Overwrite since) is dropped.
const savesAwaitingPictures = new Map<string, object>();

export interface SaveFields {
  name: string;
  category: string;
  tagsText: string;
  description: string;
  /** The stored record whose name the typed one repeats, once the user pressed Save. */
  conflict: { id: string; name: string } | null;
  categoryOpen: boolean;
}

export const INITIAL_SAVE_FIELDS: SaveFields = {
  name: "",
  category: "user",
  tagsText: "",
  description: "",
  conflict: null,
  categoryOpen: false,
};

export function SaveDialog(props: {
  fields: SaveFields;
  onFieldsChange: (change: Partial<SaveFields>) => void;
  records: PatchRecord[];
  getSelectedNodeIds: () => string[] | null | undefined;
  onCancel: () => void;
  /** The capture went out: the dialog closes and forgets what was typed. */
  onSaved: () => void;
  /** Bumped each time the dialog is to take the focus. */
  focusRequest: number;
}) {
  const { fields, onFieldsChange: change } = props;
  const nameField = useRef<HTMLInputElement>(null);
  const canSave = fields.name.trim() !== "";
  const previewPending = useAppStore((s) => s.patchPreviewPending);

  useEffect(() => {
    if (props.focusRequest === 0) return;
    const timer = setTimeout(() => nameField.current?.focus(), 50);
    return () => clearTimeout(timer);
  }, [props.focusRequest]);

  function saveAs(id: string) {
    const nodeIds = props.getSelectedNodeIds() ?? [];
    if (nodeIds.length === 0) return;
    const createdAt = Date.now();
    const record = {
      id,
      name: fields.name,
      category: fields.category,
      tags: parseTagsText(fields.tagsText),
      description: fields.description,
      createdAt,
    };
    const store = useAppStore.getState();
    const picture = store.patchPreviewPending ? claimPatchPreview() : null;
    const preview = picture ? null : store.patchPreviewImage;
    sendToJuce("CAPTURE_PATCH_DATA", { nodeIds, meta: newPatchMeta({ ...record, preview }) });
    if (picture) {
      const save = {};
      savesAwaitingPictures.set(id, save);
      void picture.then((image) => {
        if (savesAwaitingPictures.get(id) !== save) return;
        savesAwaitingPictures.delete(id);
        if (image) sendToJuce("SAVE_PATCH_PREVIEW", { id, createdAt, preview: image });
      });
    } else {
      savesAwaitingPictures.delete(id);
    }
    props.onSaved();
  }

  function save() {
    if (!canSave) return;
    const existing = findNameConflict(props.records, fields.name);
    if (existing) change({ conflict: { id: existing.id, name: existing.name } });
    else saveAs(newPatchId());
  }

  return (
    <div className="patch-save-overlay">
      <div className="patch-save-box" onClick={(event) => event.stopPropagation()}>
        <div className="patch-save-head">
          <span className="patch-save-title">Save Patch</span>
          {previewPending && (
            <span className="patch-preview-pending" role="status">
              <Loader size={12} className="patch-spinner" />
              Making the preview...
            </span>
          )}
        </div>
        <label className="patch-field">
          <span className="patch-field-label">Name</span>
          <input
            ref={nameField}
            className="patch-input"
            placeholder="My Patch"
            value={fields.name}
            onChange={(event) => change({ name: event.target.value, conflict: null })}
          />
        </label>
        {fields.conflict && (
          <div className="patch-conflict" role="alert">
            <span>
              A patch named "{fields.conflict.name}" already exists.
            </span>
            <span className="patch-conflict-buttons">
              <button type="button" className="patch-conflict-button" onClick={() => change({ conflict: null })}>
                Rename
              </button>
              <button
                type="button"
                className="patch-conflict-button overwrite"
                onClick={() => saveAs(fields.conflict!.id)}
              >
                Overwrite
              </button>
            </span>
          </div>
        )}
        <div className="patch-field">
          <span className="patch-field-label">Category</span>
          <CategoryDropdown
            value={fields.category}
            onChange={(category) => change({ category })}
            open={fields.categoryOpen}
            onOpenChange={(categoryOpen) => change({ categoryOpen })}
            unknownLabel={() => "Select"}
          />
        </div>
        <div className="patch-field">
          <span className="patch-field-label">Tags</span>
          <TagPicker tagsText={fields.tagsText} onChange={(tagsText) => change({ tagsText })} records={props.records} compact />
        </div>
        <label className="patch-field">
          <span className="patch-field-label">Description</span>
          <textarea
            className="patch-input"
            rows={2}
            value={fields.description}
            onChange={(event) => change({ description: event.target.value })}
          />
        </label>
        <div className="patch-save-buttons">
          <button type="button" className="patch-button" onClick={props.onCancel}>
            Cancel
          </button>
          <button type="button" className="patch-button primary" disabled={!canSave} onClick={save}>
            Save
          </button>
        </div>
      </div>
    </div>
  );
}
