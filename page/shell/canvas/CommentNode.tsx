// A comment box: a titled, coloured frame whose members are its children on
// the canvas. Only its header (the drag handle) and its resize frame take the
// pointer; a press in its body reaches the canvas and the nodes under it.
// Collapsing, deleting and membership come back with the native side's next
// document; a title change does not, so while the user edits the title the
// box compares with and restores the last title it sent. Outside an edit it
// shows the title of each document, also one that an undo brought back. Only
// the comment the user has just made opens with its title ready for typing.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { NodeResizer, type NodeProps } from "@xyflow/react";
import { ChevronDown, ChevronUp, X } from "lucide-react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { useAppStore } from "../../core/store/useAppStore";
import { ThemeSelector } from "../../library/themes/ThemeSelector";
import { useAvailableThemes } from "../../library/themes/useThemeManager";
import { useCanvasActions, useGridStep } from "./canvasContext";
import { minCommentSize } from "./commentResize";
import { withAlpha } from "./menuLayout";

const text = (value: unknown) => (typeof value === "string" ? value : "");

export function CommentNode({ id, data, width, height }: NodeProps) {
  const record = useAppStore((s) => (Object.hasOwn(s.comments, id) ? s.comments[id] : undefined));
  const themes = useAvailableThemes();
  const actions = useCanvasActions();
  const grid = useGridStep();

  const label = text(data.label) || record?.label || "Comment";
  const color = text(data.color) || record?.color || "#888888";
  const collapsed = record?.collapsed ?? data.collapsed === true;
  const theme = record?.theme ?? (text(data.theme) || undefined);
  const accent = (theme && themes.find((t) => t.id === theme)?.color) || color;

  const justMade = useAppStore((s) => s.newCommentId === id);
  const [editing, setEditing] = useState(justMade);
  const [draft, setDraft] = useState(label);
  // The title last sent or last given by a document: what a commit compares with and Escape restores.
  const committed = useRef(label);
  const editingNow = useRef(editing);
  editingNow.current = editing;
  const labelNow = useRef(label);
  labelNow.current = label;
  const field = useRef<HTMLInputElement>(null);
  // The canvas keeps a node hidden until it has measured it, and a hidden field takes no focus.
  const shown = (width ?? 0) > 0 && (height ?? 0) > 0;

  const followDocument = (title: string) => {
    committed.current = title;
    if (!editingNow.current) setDraft(title);
  };
  useEffect(() => followDocument(label), [label]);
  // A document that leaves the title as it was (an undo of a rename, which
  // the canvas had not heard of) shows it again, without drawing the box anew.
  useEffect(
    () =>
      useAppStore.subscribe((state, before) => {
        if (state.documentVersion !== before.documentVersion) followDocument(labelNow.current);
      }),
    [],
  );
  useEffect(() => {
    if (justMade) setEditing(true);
  }, [justMade]);
  // The title of the comment just made may lie outside the canvas (the
  // selection's top at the view's edge): the view moves to show it, as
  // little as that takes, rather than the browser scrolling the canvas.
  useEffect(() => {
    const title = field.current;
    if (!editing || !shown || !title) return;
    title.focus({ preventScroll: true });
    title.select();
    if (useAppStore.getState().newCommentId !== id) return;
    useAppStore.setState({ newCommentId: null });
    actions.showInCanvas(title);
  }, [editing, shown, id, actions]);

  const startEditing = () => setEditing(true);
  const commit = () => {
    if (!editingNow.current) return;
    editingNow.current = false;
    setEditing(false);
    const next = field.current?.value ?? draft;
    if (next === committed.current) return;
    committed.current = next;
    sendToJuce("COMMENT_LABEL_CHANGE", { id, label: next });
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (!editingNow.current) return;
    if (event.key === "Enter") {
      event.preventDefault();
      commit();
    } else if (event.key === "Escape") {
      event.preventDefault();
      editingNow.current = false;
      setDraft(committed.current);
      setEditing(false);
    }
  };

  const min = minCommentSize(grid);
  return (
    <div className={"comment-box" + (collapsed ? " collapsed" : "")}>
      <div className="comment-resizer-wrapper">
        <NodeResizer
          isVisible={!collapsed}
          color={accent}
          minWidth={min.width}
          minHeight={min.height}
          onResizeStart={() => actions.commentResizeStarted(id)}
          onResizeEnd={() => actions.commentResizeEnded(id)}
        />
      </div>
      <div
        className="comment-header"
        style={{
          background: withAlpha(accent, "30"),
          borderBottom: collapsed ? "none" : `1px solid ${withAlpha(accent, "80")}`,
          borderRadius: collapsed ? 6 : "6px 6px 0 0",
        }}
        onDoubleClick={startEditing}
      >
        <ThemeSelector value={theme} width={120} height={44} onChange={(next) => sendToJuce("NODE_THEME_CHANGED", { id, theme: next })} />
        <input
          ref={field}
          className={"comment-title" + (editing ? " editing nodrag" : "")}
          value={draft}
          title={editing ? undefined : draft}
          readOnly={!editing}
          spellCheck={false}
          onChange={(event) => setDraft(event.target.value)}
          onDoubleClick={startEditing}
          onKeyDown={onKeyDown}
          onBlur={commit}
        />
        <button
          type="button"
          className="comment-button nodrag"
          style={{ borderColor: withAlpha(accent, "80") }}
          title={collapsed ? "Expand" : "Collapse"}
          onClick={() => sendToJuce("COMMENT_COLLAPSED_CHANGE", { id, collapsed: !collapsed })}
        >
          {collapsed ? <ChevronDown size={16} /> : <ChevronUp size={16} />}
        </button>
        <button
          type="button"
          className="comment-button comment-delete nodrag"
          title="Delete"
          onClick={() => sendToJuce("REQUEST_DELETE_ITEMS", { nodes: [{ id }] })}
        >
          <X size={16} />
        </button>
      </div>
      {!collapsed && <div className="comment-body" style={{ border: `1px dashed ${withAlpha(accent, "40")}`, borderTop: "none" }} />}
    </div>
  );
}
