// The canvas node of one target parameter: its knob, value, modulated value
// and label, the decimals control and the header controls, and, in info
// mode, a panel naming the parameter after the pointer rests on it.
import { memo, useEffect, useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
import type { NodeProps } from "@xyflow/react";
import { NodeHandles } from "./NodeHandles";
import { sendToJuce } from "../core/bridge/sendToJuce";
import { useParamAttachment } from "../core/bridge/useParamAttachment";
import { useAppStore } from "../core/store/useAppStore";
import { KnobHead } from "./KnobHead";
import { nextDecimals, truncateDecimals } from "./knobMath";
import { EditableLabel } from "./controls/EditableLabel";
import { EditableValue } from "./controls/EditableValue";
import { NodeHeaderControls } from "./controls/NodeHeaderControls";
import { useEdgesOnTop, useFlowing, useTargetGlow } from "./nodeState";

export const INFO_HOVER_DELAY_MS = 1000;

export type KnobInfo = {
  knobId: string;
  hovering: boolean;
  Name?: string;
  Text?: string;
  Track?: unknown;
  TrackName?: string;
  FX?: unknown;
  Param?: unknown;
};

/** Passes the native side's knob-info replies on as a window event, once per page. */
export function installKnobInfoHover(): void {
  if (window.__knobInfoHoverSetup) return;
  window.__knobInfoHoverSetup = true;
  window.handleKnobInfoHover = (text: string) => {
    window.dispatchEvent(new CustomEvent("knobInfoHoverResponse", { detail: text }));
  };
}

/** What a knob does with a reply: show it, clear the panel, or ignore it. */
export function knobInfoReply(knobId: string, detail: unknown): { show: KnobInfo } | "clear" | "ignore" {
  let reply: KnobInfo;
  try {
    reply = (typeof detail === "string" ? JSON.parse(detail) : detail) as KnobInfo;
  } catch (error) {
    console.error("Failed to parse knob info:", error);
    return "ignore";
  }
  if (!reply || typeof reply !== "object" || reply.knobId !== knobId) return "ignore";
  return reply.hovering ? { show: reply } : "clear";
}

const shownOrNA = (v: unknown) => (v === undefined || v === null || v === "" ? "N/A" : String(v));

/** The lines of the info panel. */
export function knobInfoLines(info: KnobInfo): { title: string; lines: [string, string][] } {
  return {
    title: info.Text || "Unknown Parameter",
    lines: [
      ["FX:", shownOrNA(info.Name)],
      ["Track:", shownOrNA(info.TrackName)],
      ["FX Index:", shownOrNA(info.FX)],
      ["Param Index:", shownOrNA(info.Param)],
    ],
  };
}

function InfoPanel({ info, anchor }: { info: KnobInfo; anchor: DOMRect }) {
  const { title, lines } = knobInfoLines(info);
  return createPortal(
    <div className="knob-info-panel" style={{ left: anchor.left + anchor.width / 2, top: anchor.bottom + 8 }}>
      <div className="knob-info-title">{title}</div>
      {lines.map(([name, value]) => (
        <div key={name} className="knob-info-line">
          <span>{name}</span> {value}
        </div>
      ))}
    </div>,
    document.body,
  );
}

function useKnobInfo(id: string) {
  const infoMode = useAppStore((s) => s.globalSettings.infoMode === true);
  const [info, setInfo] = useState<KnobInfo | null>(null);
  const timer = useRef<number | null>(null);
  const hovering = useRef(false);
  const themeMenuOpen = useRef(false);

  useEffect(() => {
    installKnobInfoHover();
    const onReply = (event: Event) => {
      const result = knobInfoReply(id, (event as CustomEvent).detail);
      if (result === "ignore") return;
      if (result === "clear") setInfo(null);
      else if (hovering.current) setInfo(result.show);
    };
    window.addEventListener("knobInfoHoverResponse", onReply);
    return () => {
      window.removeEventListener("knobInfoHoverResponse", onReply);
      if (timer.current !== null) window.clearTimeout(timer.current);
    };
  }, [id]);

  const infoModeOn = useRef(infoMode);
  infoModeOn.current = infoMode;

  // Stable, so that the header controls are not drawn again with every value.
  const handlers = useMemo(() => {
    const cancel = () => {
      if (timer.current !== null) window.clearTimeout(timer.current);
      timer.current = null;
    };
    return {
      enter() {
        if (!infoModeOn.current || themeMenuOpen.current) return;
        hovering.current = true;
        cancel();
        timer.current = window.setTimeout(() => {
          timer.current = null;
          sendToJuce("KNOB_INFO_HOVER", { knobId: id, hovering: true });
        }, INFO_HOVER_DELAY_MS);
      },
      leave() {
        if (!infoModeOn.current) return;
        hovering.current = false;
        cancel();
        setInfo(null);
        sendToJuce("KNOB_INFO_HOVER", { knobId: id, hovering: false });
      },
      themeMenu(open: boolean) {
        themeMenuOpen.current = open;
        if (open) cancel();
      },
    };
  }, [id]);

  return { info, ...handlers };
}

const DecimalsControl = memo(function DecimalsControl({ id }: { id: string }) {
  const decimals = useParamAttachment<number>({
    paramId: id,
    paramKey: "decimals",
    slice: "knobs",
    juceEvent: "NODE_SETTING_CHANGED",
    jucePayload: (value) => ({ id, key: "decimals", value }),
    skipTouch: true,
    skipFacingValue: true,
  });
  // No decimals set reads as 0.
  const shown = decimals.value;
  return (
    <div
      className="knob-decimals nodrag"
      title={`Decimal places: ${shown} (click to cycle)`}
      onMouseDown={(e) => {
        e.stopPropagation();
        decimals.setValue(nextDecimals(shown));
      }}
    >
      .{shown}
    </div>
  );
});

function KnobNodeView({ id, data }: NodeProps) {
  const exists = useAppStore((s) => Object.hasOwn(s.knobs, id));
  const theme = useAppStore((s) => (Object.hasOwn(s.knobs, id) ? s.knobs[id].theme : undefined));
  const modulated = useAppStore((s) => {
    if (!Object.hasOwn(s.knobs, id)) return undefined;
    const knob = s.knobs[id];
    return knob.modulatedDisplayValue ? truncateDecimals(knob.modulatedDisplayValue, knob.decimals) : undefined;
  });
  const flowing = useFlowing(id);
  const glow = useTargetGlow(id, "knob", "handle-highlight-red");
  const edgesOnTop = useEdgesOnTop(id);
  const hover = useKnobInfo(id);
  const box = useRef<HTMLDivElement>(null);

  if (!exists) return null;
  const handle = <NodeHandles kind="knob" offset={edgesOnTop ? 10 : -4} input={{ color: "#ff0055", glow }} />;
  if (data?.collapsedInComment === true) return handle;

  return (
    <div
      ref={box}
      className={"knob-node" + (flowing ? " node-flowing" : "")}
      data-theme={theme || undefined}
      onMouseEnter={hover.enter}
      onMouseLeave={hover.leave}
    >
      {handle}
      <div className="node-header">
        <DecimalsControl id={id} />
        <NodeHeaderControls nodeId={id} slice="knobs" onThemeMenuChange={hover.themeMenu} />
      </div>
      <div className="knob-node-head">
        <KnobHead nodeId={id} nodeType="knob" size={50} />
      </div>
      <div className="knob-node-values">
        <EditableValue nodeId={id} nodeType="knob" />
        {modulated !== undefined && <div className="knob-modulated">{modulated}</div>}
      </div>
      <div className="knob-node-label">
        <EditableLabel nodeId={id} slice="knobs" event="KNOB_LABEL_CHANGED" compact maxWidth={150} />
      </div>
      {hover.info && box.current && <InfoPanel info={hover.info} anchor={box.current.getBoundingClientRect()} />}
    </div>
  );
}

export const KnobNode = memo(KnobNodeView);
