// Page-wide notices from the native side: the unsaved-project overlay and the
// update banner.
import { useEffect, useState } from "react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { isPlainObject } from "../../core/bridge/decode";

/** Shown on every "projectUnsaved" until dismissed. */
export function UnsavedNotice() {
  const [shown, setShown] = useState(false);
  useEffect(() => {
    const show = () => setShown(true);
    window.addEventListener("projectUnsaved", show);
    return () => window.removeEventListener("projectUnsaved", show);
  }, []);
  if (!shown) return null;
  return (
    <div className="unsaved-overlay" data-modal-overlay="true">
      <div className="unsaved-box">
        <div className="unsaved-icon">⚠</div>
        <h2 className="unsaved-title">Project Not Saved</h2>
        <p className="unsaved-text">
          Save your REAPER project with a name before using Ferrulo. The plugin requires a saved project to store its
          data.
        </p>
        <button type="button" className="unsaved-dismiss" onClick={() => setShown(false)}>
          Dismiss
        </button>
      </div>
    </div>
  );
}

type Update = { version: string; url?: string };

/** The bar above the top bar that "updateAvailable" {version, url} brings up. */
export function UpdateBanner() {
  const [update, setUpdate] = useState<Update | null>(null);
  useEffect(() => {
    const onUpdate = (event: Event) => {
      const detail = (event as CustomEvent).detail;
      if (!isPlainObject(detail)) return;
      const url = typeof detail.url === "string" && detail.url !== "" ? detail.url : undefined;
      setUpdate({ version: String(detail.version ?? ""), url });
    };
    window.addEventListener("updateAvailable", onUpdate);
    return () => window.removeEventListener("updateAvailable", onUpdate);
  }, []);
  if (!update) return null;
  return (
    <div className="update-banner">
      <span>
        Version <b>{update.version}</b> is available
      </span>
      {update.url && (
        <a
          href={update.url}
          onClick={(event) => {
            event.preventDefault();
            sendToJuce("OPEN_URL", { url: update.url });
          }}
        >
          Download
        </a>
      )}
      <button type="button" className="update-close" title="Close" onClick={() => setUpdate(null)}>
        ×
      </button>
    </div>
  );
}
