// The panels around the curve: on the left the LFO's tabs (ready-made shapes,
// draw modes, morph snapshots) or the envelope's stage sliders, on the right
// the trigger switches and the note range that gates the node.
import { memo, useEffect, useRef, useState, type MouseEvent as ReactMouseEvent, type MutableRefObject } from "react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { followPointer, keepKeyInField } from "../../nodes/controls/pointer";
import { leaveOnEnterOrEscape } from "../../nodes/controls/InlineTextField";
import { BASIC_SHAPES, DRAW_MODES } from "../curveTables";
import type { Anchor } from "../curveMath";
import { LfoThumbnail } from "../LfoThumbnail";
import { PaginatedGrid, type PaginatedGridHandle } from "../PaginatedGrid";
import { updateLfoRecord, useLfoRecord } from "../lfoStore";
import { STAGES, noteName, parseNote, stageTimeText, stageValues, sustainText, unitsToMs } from "./editorRules";
import { ENV_STAGE_ROWS, EnvStageRowHandle } from "./envStageHandles";
import { lfoTouch, useLfoSetting, writeLfoProp } from "./lfoProps";
import { useNodeWindowEvent } from "./windowEvent";

const stop = (e: { stopPropagation(): void }) => e.stopPropagation();
const copy = (anchors: ReadonlyArray<Anchor>): Anchor[] => anchors.map((a) => ({ ...a }));

function Dice({ size = 14 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 32 32" aria-hidden>
      <rect x="5" y="5" width="22" height="22" rx="4" fill="none" stroke="currentColor" strokeWidth="2" />
      <circle cx="11" cy="11" r="2.2" fill="currentColor" />
      <circle cx="16" cy="16" r="2.2" fill="currentColor" />
      <circle cx="21" cy="21" r="2.2" fill="currentColor" />
    </svg>
  );
}

// ---- LFO tabs ----

type TabsProps = {
  nodeId: string;
  anchors: Anchor[];
  setAnchors: (anchors: Anchor[], checkpoint?: boolean) => void;
  setDrawMode: (mode: string) => void;
  onDrawTabChange: (active: boolean) => void;
};

function BasicsTab({ setAnchors }: Pick<TabsProps, "setAnchors">) {
  return (
    <PaginatedGrid
      itemCount={BASIC_SHAPES.length}
      columns={3}
      rowHeight={22}
      visibleRows={3}
      trackHeight={85}
      renderItems={(first, end) => (
        <>
          {BASIC_SHAPES.slice(first, end).map((shape) => (
            <button key={shape.id} type="button" className="lfo-shape-btn nodrag" title={shape.label} onClick={() => setAnchors(copy(shape.anchors), true)}>
              <LfoThumbnail anchors={shape.anchors} />
            </button>
          ))}
        </>
      )}
    />
  );
}

function DrawTab({ nodeId, setDrawMode }: { nodeId: string; setDrawMode: (m: string) => void }) {
  const drawMode = useLfoRecord(nodeId)?.drawMode ?? "GATE";
  const randomY = useLfoSetting<boolean>(nodeId, "randomY", "boolean");
  return (
    <PaginatedGrid
      itemCount={DRAW_MODES.length}
      columns={4}
      rowHeight={22}
      visibleRows={4}
      renderItems={(first, end) => (
        <>
          {DRAW_MODES.slice(first, end).map((mode) => {
            const active = mode.id === drawMode;
            const cls = "lfo-draw-btn nodrag" + (active ? " active" : "");
            if (mode.id === "RANDOM") {
              return (
                <div key={mode.id} className="lfo-draw-random">
                  <button type="button" className={cls} title={mode.title} data-mode={mode.id} onClick={() => setDrawMode(mode.id)}>
                    <Dice />
                  </button>
                  <button
                    type="button"
                    className="lfo-random-y nodrag"
                    title={randomY.value ? "Random Y: ON" : "Random Y: OFF"}
                    style={{ opacity: randomY.value ? 1 : 0.35 }}
                    onClick={() => randomY.setValue(!randomY.value)}
                  >
                    Y
                  </button>
                </div>
              );
            }
            return (
              <button key={mode.id} type="button" className={cls} title={mode.title} data-mode={mode.id} onClick={() => setDrawMode(mode.id)}>
                {mode.id === "DOT" ? <span className="lfo-dot" /> : <LfoThumbnail anchors={mode.anchors} />}
              </button>
            );
          })}
        </>
      )}
    />
  );
}

function MorphSlider({ nodeId, value, setValue, disabled }: { nodeId: string; value: number; setValue: (v: number) => void; disabled: boolean }) {
  const target = useLfoRecord(nodeId)?.targetMorphValue;
  const trackRef = useRef<HTMLDivElement>(null);
  const [dragOffset, setDragOffset] = useState<number | null>(null);
  const modulated = typeof target === "number" && Math.abs(target - value) > 0.001;

  const onMouseDown = (e: ReactMouseEvent) => {
    e.stopPropagation();
    e.preventDefault();
    if (disabled || !trackRef.current) return;
    const rect = trackRef.current.getBoundingClientRect();
    const at = (y: number) => Math.min(1, Math.max(0, (y - rect.top) / rect.height));
    let current = at(e.clientY);
    let lastY = e.clientY;
    setDragOffset(modulated && typeof target === "number" ? target - value : null);
    // The whole drag is one undo step.
    sendToJuce("PARAM_EDIT_STARTED", lfoTouch(nodeId));
    setValue(current);
    followPointer(
      (m) => {
        current = m.shiftKey ? Math.min(1, Math.max(0, current + 0.001 * (m.y - lastY))) : at(m.y);
        lastY = m.y;
        setValue(current);
      },
      () => {
        setDragOffset(null);
        sendToJuce("PARAM_EDIT_ENDED", lfoTouch(nodeId));
      },
    );
  };

  const marker = dragOffset !== null ? value + dragOffset : modulated ? (target as number) : null;
  return (
    <div
      ref={trackRef}
      className="lfo-morph-slider nodrag"
      style={{ opacity: disabled ? 0.4 : 1, cursor: disabled ? "not-allowed" : "ns-resize" }}
      onMouseDown={onMouseDown}
    >
      <div className="lfo-morph-fill" style={{ height: `${value * 100}%` }} />
      <div className="lfo-morph-thumb" style={{ top: `calc(${value * 100}% - 1px)` }} />
      {marker !== null && <div className="lfo-morph-target" style={{ top: `calc(${Math.min(1, Math.max(0, marker)) * 100}% - 1px)` }} />}
    </div>
  );
}

const NO_SNAPSHOTS: Anchor[][] = [];

function MorphTab({ nodeId, anchors }: { nodeId: string; anchors: Anchor[] }) {
  const record = useLfoRecord(nodeId);
  const storeMorph = record?.morphValue ?? 0;
  // The store's list is the stored one: the tab keeps no copy of its own, so
  // that coming back to it, or a document after an undo, shows what is stored.
  const snapshots = record?.morphSnapshots ?? NO_SNAPSHOTS;
  const [selected, setSelected] = useState<number | null>(null);
  const [learning, setLearning] = useState(false);
  const [learnedCc, setLearnedCc] = useState<number | null>(null);
  const [blink, setBlink] = useState(false);
  const listRef = useRef<PaginatedGridHandle>(null);

  useEffect(() => {
    if (!learning) return;
    const timer = setInterval(() => setBlink((b) => !b), 500);
    return () => clearInterval(timer);
  }, [learning]);
  useNodeWindowEvent<{ nodeId: string; cc: number }>("morphCCLearnResult", nodeId, (d) => {
    setLearnedCc(d.cc);
    setLearning(false);
  });

  const setMorph = (v: number) => writeLfoProp(nodeId, "morphValue", v);
  // One click is one undo step: the list goes first, the morph value it
  // sets joins it.
  const asOneStep = (edit: () => void) => {
    sendToJuce("PARAM_EDIT_STARTED", lfoTouch(nodeId));
    edit();
    sendToJuce("PARAM_EDIT_ENDED", lfoTouch(nodeId));
  };
  const save = (list: Anchor[][], morph?: number) =>
    asOneStep(() => {
      updateLfoRecord(nodeId, { morphSnapshots: list });
      sendToJuce("SAVE_MORPH_SNAPSHOTS", { nodeId, snapshots: list });
      if (morph !== undefined) setMorph(morph);
    });
  const n = snapshots.length;

  const capture = () => {
    const list = [...snapshots];
    const at = selected !== null ? selected + 1 : list.length;
    list.splice(at, 0, copy(anchors));
    setSelected(at);
    if (selected === null) listRef.current?.scrollToEnd();
    save(list, list.length >= 2 ? at / (list.length - 1) : undefined);
  };
  const overwrite = () => {
    if (selected === null) return;
    const list = [...snapshots];
    list[selected] = copy(anchors);
    save(list);
    setSelected(null);
  };
  const remove = (i: number) => {
    save(snapshots.filter((_, k) => k !== i));
    setSelected(null);
  };
  const pick = (i: number) => {
    if (selected === i) return setSelected(null);
    setSelected(i);
    asOneStep(() => setMorph(n > 1 ? i / (n - 1) : 0));
  };
  const toggleLearn = () => {
    if (learning) {
      sendToJuce("MORPH_CC_LEARN_STOP", { nodeId });
      setLearning(false);
    } else {
      sendToJuce("MORPH_CC_LEARN", { nodeId });
      setLearning(true);
    }
  };

  return (
    <div className="lfo-morph-tab">
      <div className="lfo-morph-column">
        <button
          type="button"
          className={"lfo-morph-learn nodrag" + (learning ? " learning" : "")}
          title={learnedCc !== null ? `Morph CC: ${learnedCc}` : "MIDI Learn Morph"}
          style={{ opacity: learning && blink ? 0.3 : 1 }}
          onClick={toggleLearn}
        >
          {learning ? ".." : learnedCc !== null ? String(learnedCc) : "M"}
        </button>
        <MorphSlider nodeId={nodeId} value={storeMorph} setValue={setMorph} disabled={n < 2} />
      </div>
      <div className="lfo-snapshot-list">
        <PaginatedGrid
          ref={listRef}
          itemCount={n}
          columns={1}
          rowHeight={40}
          visibleRows={2}
          renderItems={(first, end) =>
            snapshots.slice(first, end).map((snap, k) => {
              const i = first + k;
              return (
                <div key={i} className={"lfo-snapshot nodrag" + (selected === i ? " selected" : "")} onClick={() => pick(i)}>
                  <span className="lfo-snapshot-index">{`${i + 1}/${n}`}</span>
                  <div className="lfo-snapshot-thumb">
                    <LfoThumbnail anchors={snap} stretch />
                  </div>
                  <button
                    type="button"
                    className="lfo-snapshot-delete nodrag"
                    title="Delete snapshot"
                    onClick={(e) => {
                      e.stopPropagation();
                      remove(i);
                    }}
                  >
                    ×
                  </button>
                </div>
              );
            })
          }
        />
      </div>
      <div className="lfo-morph-column">
        <button
          type="button"
          className="lfo-morph-btn nodrag"
          title={selected !== null ? "Insert new snapshot below selected" : "Capture current shape"}
          onClick={capture}
        >
          CAP
        </button>
        <button type="button" className="lfo-morph-btn nodrag" title="Overwrite selected snapshot" disabled={selected === null} onClick={overwrite}>
          OVR
        </button>
      </div>
    </div>
  );
}

type Tab = "basics" | "draw" | "morph";

export function LfoSidebarTabs({ nodeId, anchors, setAnchors, setDrawMode, onDrawTabChange }: TabsProps) {
  const [tab, setTab] = useState<Tab>("basics");
  const choose = (next: Tab) => {
    setTab(next);
    onDrawTabChange(next === "draw");
  };
  return (
    <div className="lfo-sidebar-tabs">
      <div className="lfo-tab-bar">
        {(["basics", "draw", "morph"] as const).map((t) => (
          <button key={t} type="button" className={"lfo-tab nodrag" + (tab === t ? " active" : "")} onClick={() => choose(t)}>
            {t === "basics" ? "Basics" : t === "draw" ? "Draw" : "Morph"}
          </button>
        ))}
      </div>
      <div className="lfo-tab-content">
        {tab === "basics" && <BasicsTab setAnchors={setAnchors} />}
        {tab === "draw" && <DrawTab nodeId={nodeId} setDrawMode={setDrawMode} />}
        {tab === "morph" && <MorphTab nodeId={nodeId} anchors={anchors} />}
      </div>
    </div>
  );
}

// ---- envelope stages ----

export function EnvSidebar({ nodeId, anchors, autoZoomEnabled }: { nodeId: string; anchors: Anchor[]; autoZoomEnabled: MutableRefObject<boolean> }) {
  const [learningStage, setLearningStage] = useState<number | null>(null);
  const [learned, setLearned] = useState<(number | null)[]>(() => STAGES.map(() => null));
  useNodeWindowEvent<{ nodeId: string; paramIdx: number; cc: number }>("envCCLearnResult", nodeId, (d) => {
    setLearned((prev) => prev.map((cc, i) => (i === d.paramIdx ? d.cc : cc)));
    setLearningStage(null);
  });

  const values = stageValues(anchors);
  const isRelease = (i: number) => i === 5;

  return (
    <div className="env-sidebar">
      {STAGES.map((stage, i) => {
        const sustain = stage.prop === "envSustain";
        const raw = values[i];
        const shown = sustain ? raw : Math.round(unitsToMs(raw));
        const learning = learningStage === i;
        return (
          <div key={stage.prop} className="env-stage-row" data-stage={stage.prop} style={{ height: ENV_STAGE_ROWS.height }}>
            <EnvStageRowHandle index={i} />
            <span className="env-stage-label">{stage.label}</span>
            <span className="env-stage-value">{sustain ? sustainText(raw) : stageTimeText(unitsToMs(raw))}</span>
            <input
              type="range"
              className="env-stage-slider nodrag"
              min={0}
              max={stage.max}
              step={sustain ? 0.01 : 1}
              value={shown}
              onMouseDown={(e) => {
                e.stopPropagation();
                if (isRelease(i)) autoZoomEnabled.current = true;
                sendToJuce("PARAM_EDIT_STARTED", lfoTouch(nodeId));
              }}
              onMouseUp={() => {
                if (isRelease(i)) autoZoomEnabled.current = false;
                sendToJuce("PARAM_EDIT_ENDED", lfoTouch(nodeId));
              }}
              onChange={(e) => {
                const v = Number(e.target.value);
                if (isRelease(i)) autoZoomEnabled.current = true;
                writeLfoProp(nodeId, stage.prop, sustain ? v : v / 2500);
              }}
            />
            <button
              type="button"
              className={"env-learn nodrag" + (learning ? " learning" : "")}
              title={`MIDI learn ${stage.label}`}
              onClick={() => {
                if (learning) {
                  sendToJuce("ENV_CC_LEARN_STOP", {});
                  setLearningStage(null);
                } else {
                  setLearningStage(i);
                  sendToJuce("ENV_CC_LEARN", { nodeId, paramIdx: i });
                }
              }}
            >
              {learning ? "cc.." : learned[i] !== null ? String(learned[i]) : "midi"}
            </button>
          </div>
        );
      })}
    </div>
  );
}

export function LfoLeftSidebar(props: TabsProps & { env: boolean; autoZoomEnabled: MutableRefObject<boolean> }) {
  return (
    <div className="lfo-left-panel">
      {props.env ? <EnvSidebar nodeId={props.nodeId} anchors={props.anchors} autoZoomEnabled={props.autoZoomEnabled} /> : <LfoSidebarTabs {...props} />}
    </div>
  );
}

// ---- right panel ----

type NoteField = "low" | "high";
const NOTE_PROP: Record<NoteField, string> = { low: "triggerMidiNoteLow", high: "triggerMidiNoteHigh" };

function NoteInput({ nodeId, field, note, editing, setEditing }: {
  nodeId: string;
  field: NoteField;
  note: number;
  editing: MutableRefObject<NoteField | null>;
  setEditing: (f: NoteField | null) => void;
}) {
  const [text, setText] = useState("");
  const cancelled = useRef(false);
  const [active, setActive] = useState(false);
  const finish = () => {
    setActive(false);
    setEditing(null);
    sendToJuce("MIDI_NOTE_LISTEN_STOP", {});
  };
  return (
    <label className="lfo-note-field">
      <span>{field === "low" ? "Lo" : "Hi"}</span>
      <input
        className="lfo-note-input nodrag"
        data-field={field}
        value={active ? text : noteName(note)}
        onFocus={(e) => {
          cancelled.current = false;
          setText(String(note));
          setActive(true);
          setEditing(field);
          sendToJuce("MIDI_NOTE_LISTEN", { nodeId, field });
          const input = e.currentTarget;
          requestAnimationFrame(() => input.select());
        }}
        onChange={(e) => setText(e.target.value)}
        onBlur={() => {
          // A detected note already ended the editing.
          if (editing.current !== field) return setActive(false);
          if (!cancelled.current) {
            const parsed = parseNote(text);
            if (parsed !== null) writeLfoProp(nodeId, NOTE_PROP[field], parsed);
          }
          finish();
        }}
        onKeyDown={(e) => leaveOnEnterOrEscape(e, cancelled)}
        onKeyUp={keepKeyInField}
      />
    </label>
  );
}

function LfoRightPanelView({ nodeId }: { nodeId: string }) {
  const record = useLfoRecord(nodeId);
  const retrig = useLfoSetting<boolean>(nodeId, "triggerRetrig", "boolean");
  const gate = useLfoSetting<boolean>(nodeId, "triggerGate", "boolean");
  const editing = useRef<NoteField | null>(null);
  const setEditing = (f: NoteField | null) => {
    editing.current = f;
  };
  const sync = record?.mode === "SYNC";

  useNodeWindowEvent<{ nodeId: string; low: number; high: number }>("midiNoteDetected", nodeId, (d) => {
    writeLfoRangeLocal(nodeId, d.low, d.high);
    setEditing(null);
    (document.activeElement as HTMLElement | null)?.blur?.();
  });
  useNodeWindowEvent<{ nodeId: string; low: number; high: number }>("midiNoteRangeUpdated", nodeId, (d) =>
    writeLfoRangeLocal(nodeId, d.low, d.high),
  );

  return (
    <div className="lfo-right-panel nodrag" onMouseDown={stop}>
      <button
        type="button"
        className={"lfo-switch nodrag" + (retrig.value ? " on" : "")}
        style={{ visibility: sync ? "hidden" : "visible" }}
        disabled={sync}
        onClick={() => retrig.setValue(!retrig.value)}
      >
        Retrig
      </button>
      <button type="button" className={"lfo-switch nodrag" + (gate.value ? " on" : "")} onClick={() => gate.setValue(!gate.value)}>
        Gate
      </button>
      {gate.value && (
        <>
          <NoteInput nodeId={nodeId} field="low" note={record?.triggerMidiNoteLow ?? 0} editing={editing} setEditing={setEditing} />
          <NoteInput nodeId={nodeId} field="high" note={record?.triggerMidiNoteHigh ?? 127} editing={editing} setEditing={setEditing} />
        </>
      )}
    </div>
  );
}

// The native side already knows a range it reports: only the store takes it.
function writeLfoRangeLocal(nodeId: string, low: number, high: number) {
  updateLfoRecord(nodeId, { triggerMidiNoteLow: low, triggerMidiNoteHigh: high });
}

export const LfoRightPanel = memo(LfoRightPanelView);
