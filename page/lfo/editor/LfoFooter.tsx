// The strip below the curve. An envelope: the time unit and the zoom
// (envLength). An LFO: the grid size, sync or free running with its rate
// control, the node's MIDI learn, loop or one-shot, and the curve commands.
import { memo, useEffect, useRef, type MouseEvent as ReactMouseEvent } from "react";
import { createPortal } from "react-dom";
import { Eraser, FlipHorizontal2, FlipVertical2, Grid3x3, Magnet, Trash2 } from "lucide-react";
import { useParamAttachment } from "../../core/bridge/useParamAttachment";
import { followPointer, keepKeyInField } from "../../nodes/controls/pointer";
import { MidiLearnButton } from "../../nodes/controls/MidiLearnButton";
import { useLfoRecord } from "../lfoStore";
import { RATE_COLUMNS, envLengthText, gridStep, gridValue, hzText } from "./editorRules";
import { lfoTouch, useLfoSetting, writeLfoProp } from "./lfoProps";

const DEFAULT_RATE = "1/4";

function Switch2({ left, right, rightOn, onChoose, className }: {
  left: string;
  right: string;
  rightOn: boolean;
  onChoose: (right: boolean) => void;
  className: string;
}) {
  return (
    <div className={"lfo-switch2 " + className}>
      <button type="button" className={"nodrag" + (!rightOn ? " on" : "")} onClick={() => rightOn && onChoose(false)}>
        {left}
      </button>
      <button type="button" className={"nodrag" + (rightOn ? " on" : "")} onClick={() => !rightOn && onChoose(true)}>
        {right}
      </button>
    </div>
  );
}

export function GridInput({ nodeId, label, prop }: { nodeId: string; label: string; prop: "gridX" | "gridY" }) {
  const value = useLfoRecord(nodeId)?.[prop];
  if (value === undefined || value === null) return null;
  const step = (delta: number) => writeLfoProp(nodeId, prop, gridStep(value, delta));
  return (
    <div className="lfo-grid-input" data-prop={prop}>
      <span>{label}</span>
      <input
        className="nodrag"
        type="number"
        min={1}
        max={32}
        value={String(value)}
        onChange={(e) => {
          const n = gridValue(e.target.value);
          if (n !== null) writeLfoProp(nodeId, prop, n);
        }}
        onMouseUp={(e) => e.currentTarget.select()}
        onKeyDown={(e) => {
          keepKeyInField(e);
          if (e.key === "Enter" || e.key === "Escape") e.currentTarget.blur();
        }}
      />
      <div className="lfo-steppers">
        <button type="button" className="nodrag" onClick={() => step(1)}>
          ▲
        </button>
        <button type="button" className="nodrag" onClick={() => step(-1)}>
          ▼
        </button>
      </div>
    </div>
  );
}

function OneshotToggle({ nodeId }: { nodeId: string }) {
  const oneshot = useLfoSetting<boolean>(nodeId, "oneshot", "boolean");
  return <Switch2 className="lfo-oneshot" left="Loop" right="Once" rightOn={oneshot.value} onChoose={(once) => oneshot.setValue(once)} />;
}

export function SyncRateControl({ nodeId, open, setOpen, canvasContainer }: {
  nodeId: string;
  open: boolean;
  setOpen: (open: boolean) => void;
  canvasContainer: HTMLElement | null;
}) {
  const record = useLfoRecord(nodeId);
  const mode = useLfoSetting<string>(nodeId, "mode", "string");
  const rate = useLfoSetting<string>(nodeId, "rate", "string");
  const boxRef = useRef<HTMLButtonElement>(null);
  const overlayRef = useRef<HTMLDivElement>(null);
  const current = rate.value || DEFAULT_RATE;

  useEffect(() => {
    if (!open) return;
    const onDoc = (e: MouseEvent) => {
      const t = e.target as Node;
      if (boxRef.current?.contains(t) || overlayRef.current?.contains(t)) return;
      setOpen(false);
    };
    document.addEventListener("mousedown", onDoc);
    return () => document.removeEventListener("mousedown", onDoc);
  }, [open, setOpen]);

  const choose = (entry: string) => {
    if (mode.value !== "SYNC") mode.setValue("SYNC");
    rate.setValue(entry);
    setOpen(false);
  };

  return (
    <>
      <button
        ref={boxRef}
        type="button"
        className={"lfo-sync-rate nodrag" + (record?.mode === "SYNC" || open ? " on" : "")}
        onClick={() => setOpen(!open)}
      >
        {current}
      </button>
      {open &&
        canvasContainer &&
        createPortal(
          <div ref={overlayRef} className="lfo-rate-overlay nodrag" onMouseDown={(e) => e.stopPropagation()} onClick={() => setOpen(false)}>
            {RATE_COLUMNS.map((column, c) => (
              <div key={c} className={"lfo-rate-column" + (c === 1 || c === 3 ? " separated" : "")}>
                {column.map((entry) => (
                  <button
                    key={entry}
                    type="button"
                    className={"lfo-rate-entry nodrag" + (entry === current ? " on" : "")}
                    onClick={(e) => {
                      e.stopPropagation();
                      choose(entry);
                    }}
                  >
                    {entry}
                  </button>
                ))}
              </div>
            ))}
          </div>,
          canvasContainer,
        )}
    </>
  );
}

export function RateSlider({ nodeId }: { nodeId: string }) {
  const rate = useParamAttachment({
    paramId: nodeId,
    paramKey: "freeRate",
    slice: "lfos",
    juceEvent: "LFO_PROP_CHANGED",
    jucePayload: (val) => ({ nodeId, prop: "freeRate", val }),
    targetKey: "targetFreeRate",
    touchPayload: lfoTouch(nodeId),
  });
  const target = useLfoRecord(nodeId)?.targetFreeRate;
  const modulated = typeof target === "number" && Math.abs(target - rate.value) > 0.001;

  const onMouseDown = (e: ReactMouseEvent<HTMLDivElement>) => {
    e.stopPropagation();
    e.preventDefault();
    const rect = e.currentTarget.getBoundingClientRect();
    const at = (x: number) => Math.min(1, Math.max(0, (x - rect.left) / rect.width));
    rate.beginTouch();
    let value = at(e.clientX);
    let lastX = e.clientX;
    rate.setValue(value);
    followPointer(
      (m) => {
        value = m.shiftKey ? Math.min(1, Math.max(0, value + 0.001 * (m.x - lastX))) : at(m.x);
        lastX = m.x;
        rate.setValue(value);
      },
      () => rate.endTouch(),
    );
  };

  const v = rate.value;
  return (
    <div className="lfo-rate-slider nodrag" title="Free rate (active)" onMouseDown={onMouseDown}>
      <div className="lfo-rate-fill" style={{ width: `${v * 100}%` }} />
      <div className="lfo-rate-marker" style={{ left: `calc(${v * 100}% - 1px)` }} />
      {modulated && <div className="lfo-rate-target" style={{ left: `${(target as number) * 100}%` }} />}
      <span className="lfo-rate-text">{hzText(v)}</span>
    </div>
  );
}

export type LfoFooterProps = {
  nodeId: string;
  syncDropdownOpen: boolean;
  setSyncDropdownOpen: (open: boolean) => void;
  canvasContainer: HTMLElement | null;
  selectedIndices: ReadonlySet<number>;
  toggleSnap: () => void;
  handleQuantize: () => void;
  onFlipHorizontal: () => void;
  onFlipVertical: () => void;
  onDeleteSelected: () => void;
  onClear: () => void;
};

function EnvFooter({ nodeId }: { nodeId: string }) {
  const record = useLfoRecord(nodeId);
  const unit = useLfoSetting<string>(nodeId, "envTimeUnit", "string");
  const envLength = record?.envLength ?? 2.5;
  return (
    <div className="lfo-footer" onMouseDown={(e) => e.stopPropagation()}>
      <Switch2 className="env-time-unit" left="BPM" right="MS" rightOn={(unit.value || "MS") === "MS"} onChoose={(ms) => unit.setValue(ms ? "MS" : "BPM")} />
      <span className="lfo-footer-label">Zoom</span>
      <input
        type="range"
        className="env-zoom nodrag"
        min={0.125}
        max={12}
        step={0.125}
        value={envLength}
        onChange={(e) => writeLfoProp(nodeId, "envLength", Number(e.target.value))}
      />
      <span className="env-zoom-text">{envLengthText(envLength)}</span>
    </div>
  );
}

function LfoFooterView(props: LfoFooterProps) {
  const { nodeId } = props;
  const record = useLfoRecord(nodeId);
  const mode = useLfoSetting<string>(nodeId, "mode", "string");
  if ((record?.nodeMode ?? "LFO") === "ENV") return <EnvFooter nodeId={nodeId} />;
  const sync = mode.value === "SYNC";
  const icon = (title: string, onClick: () => void, children: React.ReactNode, extra = "", disabled = false) => (
    <button type="button" className={"lfo-footer-icon nodrag" + extra} title={title} disabled={disabled} onClick={onClick}>
      {children}
    </button>
  );
  return (
    <div className="lfo-footer" onMouseDown={(e) => e.stopPropagation()}>
      <GridInput nodeId={nodeId} label="X" prop="gridX" />
      <GridInput nodeId={nodeId} label="Y" prop="gridY" />
      <Switch2
        className="lfo-sync-mode"
        left="SYNC"
        right="FREE"
        rightOn={!sync}
        onChoose={(free) => {
          mode.setValue(free ? "FREE" : "SYNC");
          if (free) props.setSyncDropdownOpen(false);
        }}
      />
      {sync ? (
        <SyncRateControl nodeId={nodeId} open={props.syncDropdownOpen} setOpen={props.setSyncDropdownOpen} canvasContainer={props.canvasContainer} />
      ) : (
        <RateSlider nodeId={nodeId} />
      )}
      <MidiLearnButton macroId={nodeId} learning={record?.isMidiLearning === true} cc={record?.midiCC} variant="compact" />
      <OneshotToggle nodeId={nodeId} />
      <div className="lfo-footer-icons">
        {icon("Flip H", props.onFlipHorizontal, <FlipHorizontal2 size={11} />)}
        {icon("Flip V", props.onFlipVertical, <FlipVertical2 size={11} />)}
        {icon("Snap", props.toggleSnap, <Magnet size={11} />, record?.snap ? " on" : "")}
        {icon("Quantize", props.handleQuantize, <Grid3x3 size={11} />)}
        {icon("Delete Selected", props.onDeleteSelected, <Trash2 size={11} />, " danger", props.selectedIndices.size === 0)}
        {icon("Clear", props.onClear, <Eraser size={11} />, " danger")}
      </div>
    </div>
  );
}

export const LfoFooter = memo(LfoFooterView);
