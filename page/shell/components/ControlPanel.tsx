// The top bar: settings, patches, the page theme, undo and redo (also on
// Ctrl+Z / Ctrl+Y outside text fields), the panel toggles, refresh, clearing
// the canvas, the ABOUT box and the logos; and the self-test dialog, which no
// control opens.
import { useEffect, useRef, useState } from "react";
import {
  ArrowUpFromLine,
  Layers,
  Package,
  Redo2,
  RefreshCw,
  Sparkles,
  TableProperties,
  Trash2,
  Undo2,
} from "lucide-react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { useAppStore } from "../../core/store/useAppStore";
import { makerLogo, productLogo } from "../logos";
import { getThemeColor, getThemeLabel } from "../../library/themes/themeManager";
import { useAvailableThemes } from "../../library/themes/useThemeManager";
import { IconButton, type IconComponent } from "./IconButton";
import { ClearCanvasDialog } from "./ClearCanvasDialog";
import { AboutBox } from "./AboutBox";
import { isEditableTarget } from "./textTargets";
import { useOutsideClick } from "../../core/useOutsideClick";
import { TestDialog, useTestDialogState } from "./TestDialog";

export function undo() {
  sendToJuce("REQUEST_UNDO", {});
}

export function redo() {
  sendToJuce("REQUEST_REDO", {});
}

/** Undo or redo for a key press outside text fields; whether the press was taken. */
export function undoKey(event: KeyboardEvent): boolean {
  if (!(event.ctrlKey || event.metaKey) || isEditableTarget(event.target)) return false;
  const key = event.key.toLowerCase();
  if (key === "z" && !event.shiftKey) undo();
  else if (key === "y" || (key === "z" && event.shiftKey)) redo();
  else return false;
  event.preventDefault();
  return true;
}

/** The theme the last document named, set on the page's root element. */
function usePageTheme(): string {
  const [theme, setTheme] = useState("");
  useEffect(() => {
    const onThemeLoaded = (event: Event) => {
      const detail = (event as CustomEvent).detail;
      if (typeof detail !== "string") return;
      setTheme(detail);
      // The same theme again restyles nothing: setting the root's attribute anew would restyle the whole page.
      if (document.documentElement.getAttribute("data-theme") !== detail) document.documentElement.setAttribute("data-theme", detail);
    };
    window.addEventListener("themeLoaded", onThemeLoaded);
    return () => window.removeEventListener("themeLoaded", onThemeLoaded);
  }, []);
  return theme;
}

function ThemeMenu({ current }: { current: string }) {
  const [open, setOpen] = useState(false);
  const themes = useAvailableThemes();
  const [position, setPosition] = useState({ top: 0, left: 0 });
  const root = useRef<HTMLDivElement>(null);

  useOutsideClick(open, [root], () => setOpen(false));

  const color = current ? getThemeColor(current) : "#888";
  return (
    <div className="theme-menu" ref={root}>
      <button
        type="button"
        className="theme-menu-button"
        onClick={(event) => {
          // The list is fixed to the window: the bar clips what leaves it.
          const rect = event.currentTarget.getBoundingClientRect();
          setPosition({ top: rect.bottom + 4, left: rect.left });
          setOpen(!open);
        }}
      >
        <span className="theme-dot" style={{ background: color }} />
        <span className="theme-menu-label">{current ? getThemeLabel(current) : "Select Theme"}</span>
      </button>
      {open && (
        <div className="theme-menu-list patch-scrollbar" style={position}>
          {themes.map((theme) => (
            <div
              key={theme.id}
              className={"theme-menu-row" + (theme.id === current ? " current" : "")}
              onClick={() => {
                sendToJuce("THEME_CHANGED", { theme: theme.id });
                setOpen(false);
              }}
            >
              <span className="theme-dot" style={{ background: theme.color, boxShadow: `0 0 6px ${theme.color}` }} />
              <span>{theme.label}</span>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

type ToggleField = "showSlotSidebar" | "showModTable" | "showChat" | "edgesOnTop";

// The panel toggles: each flips its store flag and, but for the assistant
// panel, tells the native side.
const TOGGLES: { icon: IconComponent; title: string; field: ToggleField; event?: string }[] = [
  { icon: Layers, title: "Toggle Slots Panel", field: "showSlotSidebar", event: "TOGGLE_SLOT_SIDEBAR" },
  { icon: TableProperties, title: "Toggle Modulation Table", field: "showModTable", event: "TOGGLE_MOD_TABLE" },
  { icon: Sparkles, title: "Toggle AI Assistant", field: "showChat" },
  { icon: ArrowUpFromLine, title: "Toggle Edges On Top", field: "edgesOnTop", event: "TOGGLE_EDGES_ON_TOP" },
];

export function ControlPanel() {
  const theme = usePageTheme();
  const [dialog, setDialog] = useState<"clear" | "about" | null>(null);
  const selfTests = useTestDialogState();
  const toggles = {
    showSlotSidebar: useAppStore((s) => s.showSlotSidebar),
    showModTable: useAppStore((s) => s.showModTable),
    showChat: useAppStore((s) => s.showChat),
    edgesOnTop: useAppStore((s) => s.edgesOnTop),
  };
  const store = useAppStore.getState;

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => void undoKey(event);
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  return (
    <header className="top-bar">
      <button type="button" className="settings-button" onClick={() => store().setShowGlobalSettings(true)}>
        SETTINGS
      </button>
      <span className="patches-slot">
        <button
          type="button"
          className="patches-button"
          title="Patch Browser (P)"
          onClick={() => store().openPatchBrowser(null, "load")}
        >
          <Package size={16} strokeWidth={1.5} />
          <span>Patches</span>
        </button>
      </span>
      <ThemeMenu current={theme} />
      <div className="undo-group">
        <IconButton icon={Undo2} title="Undo (Ctrl+Z)" onClick={undo} noBorder />
        <IconButton icon={Redo2} title="Redo (Ctrl+Y)" onClick={redo} noBorder />
      </div>
      {TOGGLES.map(({ icon, title, field, event }) => (
        <IconButton
          key={title}
          icon={icon}
          title={title}
          active={toggles[field]}
          onClick={() => {
            const visible = !store()[field];
            useAppStore.setState({ [field]: visible });
            if (event) sendToJuce(event, { visible });
          }}
        />
      ))}
      <IconButton icon={RefreshCw} title="Refresh" onClick={() => sendToJuce("REFRESH", {})} />
      <span className="clear-canvas-slot">
        <IconButton icon={Trash2} title="Clear Canvas" danger onClick={() => setDialog("clear")} />
      </span>
      <button type="button" className="about-button" onClick={() => setDialog("about")}>
        ABOUT
      </button>
      <img className="maker-logo" src={makerLogo} alt="" draggable={false} />
      <img className="product-logo" src={productLogo} alt="" draggable={false} />
      {dialog === "clear" && <ClearCanvasDialog onClose={() => setDialog(null)} />}
      {dialog === "about" && <AboutBox onClose={() => setDialog(null)} />}
      <TestDialog state={selfTests} />
    </header>
  );
}
