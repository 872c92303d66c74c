// Built into the browser tests' page only (buildPage.ts): the page's store on
// the window, for tests that need what the page offers no control for yet,
// a way to open the theme editor panel, which no control of the page opens,
// and the patch picture's pacing, which the benchmark switches to the one-go
// capture for its figures from before.
import { createElement } from "react";
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import { useAppStore } from "../../core/store/useAppStore";
import { ThemeEditorV3Component } from "../../library/themes/ThemeEditorV3Component";
import { previewPacing } from "../../shell/canvas/previewImage";

export interface ThemeEditorHook {
  /** Mounts the panel for the theme along the right edge of the canvas area (again when open). */
  open(themeId: string): void;
  close(): void;
  isOpen(): boolean;
}

declare global {
  interface Window {
    __ferruloStore: typeof useAppStore;
    __ferruloThemeEditor: ThemeEditorHook;
    __ferruloPreviewPacing: typeof previewPacing;
  }
}

window.__ferruloStore = useAppStore;
window.__ferruloPreviewPacing = previewPacing;

let editor: { root: Root; host: HTMLElement } | null = null;

function closeThemeEditor() {
  if (!editor) return;
  const { root, host } = editor;
  editor = null;
  root.unmount();
  host.remove();
}

window.__ferruloThemeEditor = {
  open(themeId) {
    closeThemeEditor();
    const area = document.querySelector(".canvas-area");
    if (!area) throw new Error("the page has no canvas area yet");
    const host = document.createElement("div");
    host.className = "theme-editor-host";
    area.appendChild(host);
    const opened = { root: createRoot(host), host };
    editor = opened;
    // The panel's own close (its button, Escape) runs inside its root: unmount after it.
    const onClose = () => queueMicrotask(() => editor === opened && closeThemeEditor());
    flushSync(() => opened.root.render(createElement(ThemeEditorV3Component, { themeId, onClose })));
  },
  close: closeThemeEditor,
  isOpen: () => editor !== null,
};
