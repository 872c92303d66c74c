// The settings dialog: switches for the user settings, by category. It asks
// for the settings when it opens and takes every "globalSettingsLoaded".
import { useEffect, useState } from "react";
import { X } from "lucide-react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { decodeBase64Json, isPlainObject } from "../../core/bridge/decode";
import { useAppStore } from "../../core/store/useAppStore";
import { ModalOverlay } from "./ModalOverlay";

export type SettingEntry = { key: string; label: string; description: string };
export type SettingCategory = { name: string; settings: SettingEntry[] };

export const CATEGORIES: SettingCategory[] = [
  {
    name: "Grid",
    settings: [
      {
        key: "smallGrid",
        label: "Small grid",
        description: "Use a fine grid (10px) instead of the default large grid (200px). Toggle with G key.",
      },
      {
        key: "swapMouseButtons",
        label: "Swap mouse buttons",
        description: "LMB to pan, RMB to lasso select (default: LMB lasso, RMB pan)",
      },
      {
        key: "autoFlow",
        label: "Auto flow",
        description: "Automatically highlight downstream connections when selecting nodes",
      },
      {
        key: "infoMode",
        label: "Parameter info on hover",
        description: "Show parameter details (track, FX, value) when hovering over knob nodes",
      },
    ],
  },
  {
    name: "Modulation",
    settings: [{ key: "collapsedArcs", label: "Collapsed arcs", description: "Select default modulation arcs view" }],
  },
];

/** Takes a "globalSettingsLoaded" detail; anything that does not decode to an object is dropped. */
export function receiveGlobalSettings(detail: unknown): void {
  try {
    const settings = decodeBase64Json(detail);
    if (isPlainObject(settings)) useAppStore.getState().setGlobalSettings(settings);
  } catch {
    // Dropped without a word, as the native side resends on the next request.
  }
}

export function GlobalSettings() {
  const open = useAppStore((s) => s.showGlobalSettings);
  const settings = useAppStore((s) => s.globalSettings);
  const [category, setCategory] = useState(CATEGORIES[0].name);

  useEffect(() => {
    const onLoaded = (event: Event) => receiveGlobalSettings((event as CustomEvent).detail);
    window.addEventListener("globalSettingsLoaded", onLoaded);
    return () => window.removeEventListener("globalSettingsLoaded", onLoaded);
  }, []);

  useEffect(() => {
    if (!open) return;
    setCategory(CATEGORIES[0].name);
    sendToJuce("GET_GLOBAL_SETTINGS", {});
  }, [open]);

  if (!open) return null;
  const close = () => useAppStore.getState().setShowGlobalSettings(false);
  const shown = CATEGORIES.find((c) => c.name === category) ?? CATEGORIES[0];
  return (
    <ModalOverlay onClose={close} background="rgba(0, 0, 0, 0.6)" boxClassName="settings-box">
      <div className="settings-header">
        <span>Settings</span>
        <button type="button" className="settings-close" title="Close" onClick={close}>
          <X size={16} />
        </button>
      </div>
      <div className="settings-body">
        <div className="settings-categories">
          {CATEGORIES.map((c) => (
            <div
              key={c.name}
              className={"settings-category" + (c.name === shown.name ? " selected" : "")}
              onClick={() => setCategory(c.name)}
            >
              {c.name}
            </div>
          ))}
        </div>
        <div className="settings-list">
          <div className="settings-list-title">{shown.name.toUpperCase()}</div>
          {shown.settings.map((entry) => {
            const on = settings[entry.key] === true;
            return (
              <div key={entry.key} className="settings-row">
                <div className="settings-text">
                  <div className="settings-label">{entry.label}</div>
                  <div className="settings-description">{entry.description}</div>
                </div>
                <button
                  type="button"
                  role="switch"
                  aria-checked={on}
                  aria-label={entry.label}
                  className={"settings-switch" + (on ? " on" : "")}
                  onClick={() => {
                    const value = !on;
                    useAppStore.getState().setGlobalSetting(entry.key, value);
                    sendToJuce("SET_GLOBAL_SETTING", { key: entry.key, value });
                  }}
                >
                  <span className="settings-switch-knob" />
                </button>
              </div>
            );
          })}
        </div>
      </div>
    </ModalOverlay>
  );
}
