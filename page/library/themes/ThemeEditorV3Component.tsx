// The theme editor panel: one theme's colours with a live preview, undo and
// redo, and saving over the theme or as a new one, all through the native
// function "themeEditorAction". Edits reach the native side 300 ms after a
// variable's last change; undo, redo, save and save-as send held edits first.
// Whoever mounts the panel places it; it lies along the right edge of its
// container.
import { useCallback, useEffect, useRef, useState, type KeyboardEvent as ReactKeyboardEvent } from "react";
import { Redo2, Undo2, X } from "lucide-react";
import { getNativeFunction } from "juce-framework-frontend-mirror";
import { isPlainObject } from "../../core/bridge/decode";
import { VARIABLE_GROUPS } from "./factoryThemes";
import {
  createEditHoldBack,
  isSimpleColor,
  livePreviewCss,
  prettyVarName,
  themeIdFromName,
  toHex,
} from "./themeEditorRules";
import "./themeEditor.css";

export const LIVE_STYLE_ID = "theme-editor-live";
export const EDIT_DELAY_MS = 300;
const FALLBACK_COLOR = "#888888";
/** Timer key of the selector colour among the variables' names. */
const COLOR_KEY = "__color";

type Request =
  | { action: "selectTheme"; themeId: string }
  | { action: "editVariable"; key: string; value: string }
  | { action: "undo" }
  | { action: "redo" }
  | { action: "save" }
  | { action: "saveAs"; newId: string; newLabel: string };

type Result = Record<string, unknown>;

// Bound once, at the first call.
let nativeAction: ((request: Request) => Promise<unknown>) | null = null;

function themeEditorAction(request: Request): Promise<Result | null> {
  nativeAction ??= getNativeFunction("themeEditorAction") as (request: Request) => Promise<unknown>;
  return nativeAction(request).then((result) => (isPlainObject(result) ? result : null));
}

type LoadedTheme = { variables: Record<string, string>; label: string; color: string; factory: boolean };

function parseThemeJson(text: unknown, id: string): LoadedTheme | null {
  if (typeof text !== "string") return null;
  const record: unknown = JSON.parse(text);
  if (!isPlainObject(record)) return null;
  const variables: Record<string, string> = {};
  if (isPlainObject(record.variables))
    for (const [name, value] of Object.entries(record.variables)) if (typeof value === "string") variables[name] = value;
  return {
    variables,
    label: typeof record.label === "string" && record.label !== "" ? record.label : id,
    color: typeof record.color === "string" && record.color !== "" ? record.color : FALLBACK_COLOR,
    factory: record.factory === true,
  };
}

export interface ThemeEditorV3Props {
  themeId: string;
  onClose: () => void;
}

export function ThemeEditorV3Component({ themeId, onClose }: ThemeEditorV3Props) {
  const [variables, setVariables] = useState<Record<string, string>>({});
  const [label, setLabel] = useState("");
  const [color, setColor] = useState(FALLBACK_COLOR);
  const [isFactory, setIsFactory] = useState(false);
  const [canUndo, setCanUndo] = useState(false);
  const [canRedo, setCanRedo] = useState(false);
  const [dirty, setDirty] = useState(false);
  const [showSaveAs, setShowSaveAs] = useState(false);
  const [currentThemeId, setCurrentThemeId] = useState(themeId);
  const [closedGroups, setClosedGroups] = useState<Set<string>>(() => new Set());

  // What a held edit sends is the value current when it leaves.
  const latest = useRef({ variables, color });
  latest.current = { variables, color };

  const takeUndoState = useCallback((result: Result | null) => {
    if (!result) return;
    if (typeof result.canUndo === "boolean") setCanUndo(result.canUndo);
    if (typeof result.canRedo === "boolean") setCanRedo(result.canRedo);
  }, []);

  const holdBack = useRef(
    createEditHoldBack<string>(EDIT_DELAY_MS, async (key) => {
      const value = key === COLOR_KEY ? latest.current.color : latest.current.variables[key];
      if (value === undefined) return;
      try {
        takeUndoState(await themeEditorAction({ action: "editVariable", key: key === COLOR_KEY ? "color" : key, value }));
      } catch (error) {
        console.error("[ThemeEditor] Failed to send an edit:", error);
      }
    }),
  ).current;
  useEffect(() => () => holdBack.cancel(), [holdBack]);

  // ---- Loading ----

  useEffect(() => {
    let current = true;
    themeEditorAction({ action: "selectTheme", themeId: currentThemeId })
      .then((result) => {
        if (!current || !result) return;
        const theme = parseThemeJson(result.themeJson, currentThemeId);
        if (!theme) return;
        setVariables(theme.variables);
        setLabel(theme.label);
        setColor(theme.color);
        setIsFactory(theme.factory);
        setCanUndo(result.canUndo === true);
        setCanRedo(result.canRedo === true);
        setDirty(false);
      })
      .catch((error) => console.error("[ThemeEditor] Failed to load the theme:", error));
    return () => {
      current = false;
    };
  }, [currentThemeId]);

  // ---- Live preview ----

  useEffect(() => {
    let element = document.getElementById(LIVE_STYLE_ID);
    if (!element) {
      element = document.createElement("style");
      element.id = LIVE_STYLE_ID;
      document.head.appendChild(element);
    }
    element.textContent = livePreviewCss(currentThemeId, variables);
  }, [variables, currentThemeId]);
  useEffect(() => () => document.getElementById(LIVE_STYLE_ID)?.remove(), []);

  // ---- Edits ----

  const editVariable = (name: string, value: string) => {
    setVariables((vars) => ({ ...vars, [name]: value }));
    latest.current = { ...latest.current, variables: { ...latest.current.variables, [name]: value } };
    setDirty(true);
    holdBack.edit(name);
  };

  const editColor = (value: string) => {
    setColor(value);
    latest.current = { ...latest.current, color: value };
    setDirty(true);
    holdBack.edit(COLOR_KEY);
  };

  const takeTheme = (result: Result | null) => {
    if (!result) return;
    const theme = parseThemeJson(result.themeJson, currentThemeId);
    if (!theme) return;
    setVariables(theme.variables);
    setColor(theme.color);
    takeUndoState(result);
  };

  const undoOrRedo = async (action: "undo" | "redo") => {
    try {
      await holdBack.flush();
      takeTheme(await themeEditorAction({ action }));
    } catch (error) {
      console.error(`[ThemeEditor] Failed to ${action}:`, error);
    }
  };

  const save = async () => {
    try {
      await holdBack.flush();
      const result = await themeEditorAction({ action: "save" });
      if (result?.success === true) setDirty(false);
      else if (typeof result?.error === "string") window.alert(result.error);
    } catch (error) {
      console.error("[ThemeEditor] Failed to save:", error);
    }
  };

  const saveAs = async (name: string) => {
    try {
      await holdBack.flush();
      const result = await themeEditorAction({ action: "saveAs", newId: themeIdFromName(name), newLabel: name.trim() });
      if (result?.success === true && typeof result.newThemeId === "string") {
        setCurrentThemeId(result.newThemeId);
        setDirty(false);
        setShowSaveAs(false);
      } else if (typeof result?.error === "string") window.alert(result.error);
    } catch (error) {
      console.error("[ThemeEditor] Failed to save as a new theme:", error);
    }
  };

  // ---- Keys ----

  const keys = useRef({ undoOrRedo, onClose, showSaveAs });
  keys.current = { undoOrRedo, onClose, showSaveAs };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const key = event.key.toLowerCase();
      const command = event.ctrlKey || event.metaKey;
      let act: (() => void) | null = null;
      if (command && key === "z" && !event.shiftKey) act = () => void keys.current.undoOrRedo("undo");
      else if (command && (key === "y" || (key === "z" && event.shiftKey))) act = () => void keys.current.undoOrRedo("redo");
      // Escape closes the save-as dialog while it is open, the panel otherwise.
      else if (key === "escape") act = keys.current.showSaveAs ? () => setShowSaveAs(false) : keys.current.onClose;
      if (!act) return;
      event.preventDefault();
      event.stopPropagation();
      act();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);

  const toggleGroup = (name: string) =>
    setClosedGroups((closed) => {
      const next = new Set(closed);
      if (!next.delete(name)) next.add(name);
      return next;
    });

  const saveEnabled = dirty && !isFactory;

  return (
    <div className="theme-editor-panel">
      <div className="theme-editor-header">
        <span className="theme-editor-label">{label}</span>
        {isFactory && <span className="theme-editor-badge">FACTORY</span>}
        <button type="button" className="theme-editor-close" title="Close (Esc)" onClick={onClose}>
          <X size={16} />
        </button>
      </div>

      <div className="theme-editor-toolbar">
        <button type="button" className="theme-editor-tool" title="Undo (Ctrl+Z)" disabled={!canUndo} onClick={() => void undoOrRedo("undo")}>
          <Undo2 size={14} />
        </button>
        <button type="button" className="theme-editor-tool" title="Redo (Ctrl+Y)" disabled={!canRedo} onClick={() => void undoOrRedo("redo")}>
          <Redo2 size={14} />
        </button>
        <span className="theme-editor-spacer" />
        <button type="button" className="theme-editor-button" title="Save As New Theme" onClick={() => setShowSaveAs(true)}>
          Save As
        </button>
        <button
          type="button"
          className={"theme-editor-button" + (saveEnabled ? " primary" : "")}
          title={isFactory ? "Can't override factory presets — use Save As" : "Save"}
          disabled={!saveEnabled}
          onClick={() => void save()}
        >
          Save
        </button>
      </div>

      <div className="theme-editor-body">
        <section className="theme-editor-section">
          <div className="theme-editor-section-title">Preview</div>
          <div className="theme-editor-row theme-editor-selector-row">
            <span className="theme-editor-dot" style={{ background: color }} />
            <span className="theme-editor-name">Selector color</span>
            <input type="color" className="theme-editor-picker" value={toHex(color)} onChange={(e) => editColor(e.target.value)} />
            <input
              type="text"
              className="theme-editor-text theme-editor-color-text"
              value={color}
              spellCheck={false}
              onChange={(e) => editColor(e.target.value)}
            />
          </div>
        </section>

        {VARIABLE_GROUPS.map((group) => {
          const open = !closedGroups.has(group.name);
          return (
            <section key={group.name} className="theme-editor-section">
              <button type="button" className="theme-editor-group" onClick={() => toggleGroup(group.name)}>
                <span className="theme-editor-arrow">{open ? "▼" : "▶"}</span>
                {group.name}
              </button>
              {open &&
                group.variables.map((name) => {
                  const value = variables[name] ?? FALLBACK_COLOR;
                  return (
                    <div key={name} className="theme-editor-row" data-variable={name}>
                      <span className="theme-editor-name" title={name}>
                        {prettyVarName(name)}
                      </span>
                      {isSimpleColor(value) && (
                        <input
                          type="color"
                          className="theme-editor-picker"
                          value={toHex(value)}
                          onChange={(e) => editVariable(name, e.target.value)}
                        />
                      )}
                      <input
                        type="text"
                        className="theme-editor-text"
                        value={value}
                        spellCheck={false}
                        onChange={(e) => editVariable(name, e.target.value)}
                      />
                    </div>
                  );
                })}
            </section>
          );
        })}
      </div>

      {showSaveAs && <SaveAsDialog onCancel={() => setShowSaveAs(false)} onCreate={(name) => void saveAs(name)} />}
    </div>
  );
}

function SaveAsDialog({ onCancel, onCreate }: { onCancel: () => void; onCreate: (name: string) => void }) {
  const [name, setName] = useState("");
  const create = () => {
    if (name.trim() !== "") onCreate(name);
  };
  const onKeyDown = (event: ReactKeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") create();
    else if (event.key === "Escape") onCancel();
  };
  return (
    <div className="theme-editor-overlay" onClick={onCancel}>
      <div className="theme-editor-dialog" onClick={(e) => e.stopPropagation()}>
        <div className="theme-editor-dialog-title">Save As New Theme</div>
        <input
          type="text"
          className="theme-editor-text theme-editor-dialog-input"
          placeholder="Theme name..."
          value={name}
          autoFocus
          onChange={(e) => setName(e.target.value)}
          onKeyDown={onKeyDown}
        />
        <div className="theme-editor-dialog-buttons">
          <button type="button" className="theme-editor-button" onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className="theme-editor-button primary" disabled={name.trim() === ""} onClick={create}>
            Create
          </button>
        </div>
      </div>
    </div>
  );
}
