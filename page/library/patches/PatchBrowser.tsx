// The patch browser: the stored patches by category, favourite, tag and
// search; the details of one with the FX its knobs need; editing a record's
// information; deleting the user's own patches; and loading the chosen one on,
// below or instead of the host's selected tracks. The records live here only
// and are replaced by every "patchesLoaded"; until the first one comes the
// list says it is loading, so an empty list is one the native side sent.
import { memo, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { Check, Folder, Loader, Pencil, Search, Star, X } from "lucide-react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { useAppStore } from "../../core/store/useAppStore";
import type { PatchBrowserMode } from "../../core/store/records";
import { CategoryDropdown } from "./CategoryDropdown";
import { INITIAL_SAVE_FIELDS, SaveDialog, type SaveFields } from "./SaveDialog";
import { TagPicker } from "./TagPicker";
import {
  decodePatchesFromEvent,
  editedRecord,
  extractFxNames,
  filterPatches,
  isPngPreview,
  PATCH_CATEGORIES,
  recordAuthor,
  recordName,
  recordTags,
  recordText,
  tagBarTags,
  type LoadMode,
  type PatchRecord,
} from "./patchRecords";
import { joinTags, parseTagsText } from "./tagVocabulary";
import "./patches.css";

/** How often the host's selected tracks are asked for while the browser is open. */
export const SELECTED_TRACKS_POLL_MS = 500;

export interface PatchBrowserProps {
  isOpen: boolean;
  initialMode?: PatchBrowserMode;
  onClose: () => void;
  onSelect: (patch: PatchRecord, loadMode: LoadMode) => void;
  /** The canvas's selected nodes and the nodes inside selected comments. */
  getSelectedNodeIds: () => string[] | null | undefined;
}

const NO_RECORDS: PatchRecord[] = [];

type EditFields = { name: string; description: string; author: string; category: string; tagsText: string };

function editFieldsOf(record: PatchRecord): EditFields {
  return {
    name: recordName(record),
    description: recordText(record.description),
    author: recordAuthor(record),
    category: recordText(record.category),
    tagsText: joinTags(recordTags(record)),
  };
}

function PatchBrowserComponent({ isOpen, initialMode = "load", onClose, onSelect, getSelectedNodeIds }: PatchBrowserProps) {
  const tracks = useAppStore((s) => s.selectedReaperTracks);
  // None until the native side's first library message.
  const [library, setLibrary] = useState<PatchRecord[] | null>(null);
  const records = library ?? NO_RECORDS;
  const [search, setSearch] = useState("");
  const [category, setCategory] = useState("all");
  const [filterTags, setFilterTags] = useState<ReadonlySet<string>>(new Set());
  const [favoritesOnly, setFavoritesOnly] = useState(false);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [saveOpen, setSaveOpen] = useState(false);
  const [saveFields, setSaveFields] = useState<SaveFields>(INITIAL_SAVE_FIELDS);
  const [saveFocus, setSaveFocus] = useState(0);
  const [editing, setEditing] = useState<{ id: string; fields: EditFields } | null>(null);
  const [editCategoryOpen, setEditCategoryOpen] = useState(false);
  const [confirmDelete, setConfirmDelete] = useState(false);
  const searchField = useRef<HTMLInputElement>(null);

  const changeSaveFields = useCallback((change: Partial<SaveFields>) => setSaveFields((f) => ({ ...f, ...change })), []);

  useEffect(() => {
    const onLoaded = (event: Event) => setLibrary(decodePatchesFromEvent((event as CustomEvent).detail));
    window.addEventListener("patchesLoaded", onLoaded);
    return () => window.removeEventListener("patchesLoaded", onLoaded);
  }, []);

  useEffect(() => {
    if (!isOpen) return;
    setSearch("");
    setSelectedId(null);
    sendToJuce("GET_ALL_PATCHES", {});
    sendToJuce("GET_SELECTED_TRACKS", {});
    let focusTimer: ReturnType<typeof setTimeout> | undefined;
    if (initialMode === "save") {
      setSaveOpen(true);
      setSaveFocus((n) => n + 1);
    } else {
      setSaveOpen(false);
      focusTimer = setTimeout(() => searchField.current?.focus(), 50);
    }
    const poll = setInterval(() => sendToJuce("GET_SELECTED_TRACKS", {}), SELECTED_TRACKS_POLL_MS);
    return () => {
      clearInterval(poll);
      clearTimeout(focusTimer);
    };
  }, [isOpen, initialMode]);

  // Escape closes the innermost of: the save dialog's drop-down, the save dialog, the browser.
  const latest = useRef({ saveOpen, saveFields, onClose });
  latest.current = { saveOpen, saveFields, onClose };
  useEffect(() => {
    if (!isOpen) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      const { saveOpen, saveFields, onClose } = latest.current;
      if (saveOpen && saveFields.categoryOpen) changeSaveFields({ categoryOpen: false });
      else if (saveOpen) setSaveOpen(false);
      else onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [isOpen, changeSaveFields]);

  const shown = useMemo(
    () => filterPatches(records, { category, favoritesOnly, tags: filterTags, search }),
    [records, category, favoritesOnly, filterTags, search],
  );
  const barTags = useMemo(() => tagBarTags(records, category), [records, category]);
  const selected = records.find((record) => record.id === selectedId) ?? null;

  if (!isOpen) return null;

  const load = (mode: LoadMode) => {
    if (!selected) return;
    onSelect(selected, mode);
    onClose();
  };
  const firstTrack = tracks[0];

  return (
    <div className="patch-backdrop" onClick={onClose}>
      <div className="patch-window" onClick={(event) => event.stopPropagation()}>
        <div className="patch-header">
          <span className="patch-title">Trellisa</span>
          <button type="button" className="patch-icon-button" title="Close" onClick={onClose}>
            <X size={18} />
          </button>
        </div>
        <div className="patch-body">
          <div className="patch-sidebar">
            <div className="patch-section-label">Categories</div>
            {PATCH_CATEGORIES.map((c) => (
              <button
                key={c.id}
                type="button"
                className={"patch-sidebar-row" + (c.id === category ? " active" : "")}
                onClick={() => {
                  setCategory(c.id);
                  setFilterTags(new Set());
                }}
              >
                <Folder size={14} />
                <span>{c.label}</span>
              </button>
            ))}
            <div className="patch-section-label">Filter</div>
            <button
              type="button"
              className={"patch-sidebar-row" + (favoritesOnly ? " active" : "")}
              aria-pressed={favoritesOnly}
              onClick={() => setFavoritesOnly(!favoritesOnly)}
            >
              <Star size={14} />
              <span>Favorites</span>
            </button>
          </div>

          <div className="patch-list-column">
            <div className="patch-search">
              <Search size={14} />
              <input
                ref={searchField}
                className="patch-search-input"
                placeholder="Search patches..."
                value={search}
                onChange={(event) => setSearch(event.target.value)}
              />
              {search !== "" && (
                <button type="button" className="patch-icon-button" title="Clear search" onClick={() => setSearch("")}>
                  <X size={14} />
                </button>
              )}
            </div>
            {barTags.length > 0 && (
              <div className="patch-tag-bar patch-scrollbar">
                {barTags.map((tag) => (
                  <button
                    key={tag}
                    type="button"
                    className={"tag-chip" + (filterTags.has(tag) ? " chosen" : "")}
                    onClick={() => {
                      const next = new Set(filterTags);
                      if (!next.delete(tag)) next.add(tag);
                      setFilterTags(next);
                    }}
                  >
                    {tag}
                  </button>
                ))}
              </div>
            )}
            <div className="patch-list patch-scrollbar">
              {library === null ? (
                <div className="patch-empty patch-loading" role="status">
                  <Loader size={14} className="patch-spinner" />
                  <span>Loading patches...</span>
                </div>
              ) : (
                shown.length === 0 && <div className="patch-empty">No patches found</div>
              )}
              {shown.map((record, index) => (
                <div
                  // Two files may hold the same id; the list shows both.
                  key={`${index}:${String(record.id)}`}
                  className={"patch-row" + (record.id === selectedId ? " selected" : "")}
                  data-patch-id={record.id}
                  onClick={() => {
                    setSelectedId(record.id);
                    setEditing(null);
                    setEditCategoryOpen(false);
                  }}
                >
                  <button
                    type="button"
                    className={"patch-star" + (record.favorite === true ? " favorite" : "")}
                    title={record.favorite === true ? "Remove from favorites" : "Add to favorites"}
                    onClick={(event) => {
                      event.stopPropagation();
                      sendToJuce("SAVE_PATCH", { ...record, favorite: record.favorite !== true });
                    }}
                  >
                    <Star size={14} fill={record.favorite === true ? "#f0c000" : "none"} />
                  </button>
                  <span className="patch-row-name">{recordName(record)}</span>
                  <span className="patch-row-author">{recordAuthor(record)}</span>
                </div>
              ))}
            </div>
          </div>

          {selected && (
            <div className="patch-details patch-scrollbar">
              {editing && editing.id === selected.id ? (
                <EditForm
                  fields={editing.fields}
                  onChange={(fields) => setEditing({ id: selected.id, fields })}
                  categoryOpen={editCategoryOpen}
                  onCategoryOpenChange={setEditCategoryOpen}
                  records={records}
                  onSave={() => {
                    const { tagsText, ...rest } = editing.fields;
                    sendToJuce("SAVE_PATCH", editedRecord(selected, { ...rest, tags: parseTagsText(tagsText) }));
                    setEditing(null);
                    setEditCategoryOpen(false);
                  }}
                  onCancel={() => {
                    setEditing(null);
                    setEditCategoryOpen(false);
                  }}
                />
              ) : (
                <Details record={selected} onEdit={() => setEditing({ id: selected.id, fields: editFieldsOf(selected) })} />
              )}
            </div>
          )}
        </div>

        <div className="patch-footer">
          <button
            type="button"
            className="patch-button"
            title="Open patch folder in Finder"
            onClick={() => sendToJuce("OPEN_PATCH_FOLDER", {})}
          >
            <Folder size={14} />
            <span>Open Patches Folder</span>
          </button>
          <div className="patch-footer-right">
            {selected && selected.author === "User" && (
              <button type="button" className="patch-button danger" onClick={() => setConfirmDelete(true)}>
                Delete
              </button>
            )}
            <button type="button" className="patch-button" onClick={onClose}>
              Cancel
            </button>
            {firstTrack ? (
              <>
                <button type="button" className="patch-button primary" disabled={!selected} onClick={() => load("on-track")}>
                  Load on {firstTrack.name}
                </button>
                <button type="button" className="patch-button primary" disabled={!selected} onClick={() => load("below-track")}>
                  Load below {firstTrack.name}
                </button>
              </>
            ) : (
              <button type="button" className="patch-button primary" disabled={!selected} onClick={() => load("new-track")}>
                Load (new track)
              </button>
            )}
          </div>
        </div>

        {saveOpen && (
          <SaveDialog
            fields={saveFields}
            onFieldsChange={changeSaveFields}
            records={records}
            getSelectedNodeIds={getSelectedNodeIds}
            focusRequest={saveFocus}
            onCancel={() => {
              setSaveOpen(false);
              changeSaveFields({ conflict: null, categoryOpen: false });
            }}
            onSaved={() => {
              setSaveOpen(false);
              changeSaveFields({ conflict: null, name: "", tagsText: "", description: "", categoryOpen: false });
            }}
          />
        )}

        {confirmDelete && selected && (
          <div className="patch-confirm-overlay" onClick={() => setConfirmDelete(false)}>
            <div className="patch-confirm-box" onClick={(event) => event.stopPropagation()}>
              <div className="patch-save-title">Delete Patch</div>
              <p className="patch-confirm-text">
                Are you sure you want to delete "<b>{recordName(selected)}</b>"? This action cannot be undone.
              </p>
              <div className="patch-save-buttons">
                <button type="button" className="patch-button" onClick={() => setConfirmDelete(false)}>
                  Cancel
                </button>
                <button
                  type="button"
                  className="patch-button danger"
                  onClick={() => {
                    sendToJuce("DELETE_PATCH", { id: selected.id });
                    setSelectedId(null);
                    setConfirmDelete(false);
                  }}
                >
                  Delete
                </button>
              </div>
            </div>
          </div>
        )}
      </div>
    </div>
  );
}

function Details({ record, onEdit }: { record: PatchRecord; onEdit: () => void }) {
  const fx = extractFxNames(record.data);
  const tags = recordTags(record);
  return (
    <>
      <div className="patch-details-head">
        <span className="patch-details-title">Details</span>
        <button type="button" className="patch-icon-button" title="Edit patch info" onClick={onEdit}>
          <Pencil size={14} />
        </button>
      </div>
      <DetailField label="Name">{recordName(record)}</DetailField>
      <DetailField label="Description">{recordText(record.description)}</DetailField>
      <DetailField label="Author">{recordAuthor(record)}</DetailField>
      <DetailField label="Category">{recordText(record.category)}</DetailField>
      {fx.length > 0 && (
        <DetailField label="Required FX">
          {fx.map((name, i) => (
            <div key={i} className="patch-fx-name">
              {name}
            </div>
          ))}
        </DetailField>
      )}
      <DetailField label="Tags">
        <div className="patch-detail-tags">
          {tags.map((tag) => (
            <span key={tag} className="tag-chip static">
              {tag}
            </span>
          ))}
        </div>
      </DetailField>
      {isPngPreview(record.preview) && (
        <div className="patch-preview">
          <img src={record.preview} alt="Patch preview" />
        </div>
      )}
    </>
  );
}

function DetailField({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="patch-detail">
      <div className="patch-field-label">{label}</div>
      <div className="patch-detail-value">{children}</div>
    </div>
  );
}

function EditForm(props: {
  fields: EditFields;
  onChange: (fields: EditFields) => void;
  categoryOpen: boolean;
  onCategoryOpenChange: (open: boolean) => void;
  records: PatchRecord[];
  onSave: () => void;
  onCancel: () => void;
}) {
  const { fields, onChange } = props;
  const set = (change: Partial<EditFields>) => onChange({ ...fields, ...change });
  return (
    <div className="patch-edit">
      <div className="patch-details-head">
        <span className="patch-details-title">Edit</span>
        <span className="patch-edit-actions">
          <button type="button" className="patch-icon-button" title="Save changes" onClick={props.onSave}>
            <Check size={14} />
          </button>
          <button type="button" className="patch-icon-button" title="Cancel" onClick={props.onCancel}>
            <X size={14} />
          </button>
        </span>
      </div>
      <label className="patch-field">
        <span className="patch-field-label">Name</span>
        <input className="patch-input" value={fields.name} onChange={(e) => set({ name: e.target.value })} />
      </label>
      <label className="patch-field">
        <span className="patch-field-label">Description</span>
        <textarea className="patch-input" rows={3} value={fields.description} onChange={(e) => set({ description: e.target.value })} />
      </label>
      <label className="patch-field">
        <span className="patch-field-label">Author</span>
        <input className="patch-input" value={fields.author} onChange={(e) => set({ author: e.target.value })} />
      </label>
      <div className="patch-field">
        <span className="patch-field-label">Category</span>
        <CategoryDropdown
          value={fields.category}
          onChange={(category) => set({ category })}
          open={props.categoryOpen}
          onOpenChange={props.onCategoryOpenChange}
          unknownLabel={(id) => id}
        />
      </div>
      <div className="patch-field patch-edit-tags">
        <span className="patch-field-label">Tags</span>
        <TagPicker tagsText={fields.tagsText} onChange={(tagsText) => set({ tagsText })} records={props.records} />
      </div>
    </div>
  );
}

export const PatchBrowser = memo(PatchBrowserComponent);
