// The modulation table beside the canvas: one row per modulation route as
// the native side lists them, with the source's value or rate, the link's
// depth and settings, and the destination's value. A row click selects its
// nodes on the canvas; nodes selected on the canvas light up their rows.
import { memo, useCallback, useState, type ReactNode } from "react";
import { ArrowLeftRight, ArrowUpDown, Power } from "lucide-react";
import { useAppStore } from "../../core/store/useAppStore";
import type { ModRow } from "../../core/store/records";
import { EditableLabel } from "../controls/EditableLabel";
import { HorizontalSlider } from "../controls/HorizontalSlider";
import { ControlToggle } from "../controls/ControlToggle";
import { LfoMiniThumbnail } from "./LfoMiniThumbnail";
import { FreeRateSlider, LfoMacroControl } from "./LfoMacroControl";
import {
  hasLfoSource,
  isRowHighlighted,
  rateMenuOpensUp,
  rowClick,
  rowText,
  tableColumns,
  tableHeadings,
  tableWidth,
} from "./tableLayout";

const NO_SOURCE = "---";

function MacroValueSlider({ macroId }: { macroId: string }) {
  return <HorizontalSlider paramId={macroId} />;
}

function KnobSliderWithMod({ knobId }: { knobId: string }) {
  const modDepth = useAppStore((s) => (Object.hasOwn(s.knobs, knobId) ? s.knobs[knobId].modDepth : undefined));
  return (
    <HorizontalSlider
      paramId={knobId}
      slice="knobs"
      jucePayload={(val) => ({ nodeType: "knob", parentId: knobId, val })}
      touchPayload={{ nodeType: "knob", parentId: knobId }}
      modDepth={modDepth}
    />
  );
}

function LfoThumbnailCell({ lfoId, highlighted }: { lfoId: string; highlighted: boolean }) {
  const anchors = useAppStore((s) => (Object.hasOwn(s.lfos, lfoId) ? s.lfos[lfoId].thumbnailAnchors : undefined));
  if (!anchors || anchors.length === 0) return <span className="modtable-dash">—</span>;
  return (
    <div className={"modtable-thumbnail" + (highlighted ? " highlighted" : "")}>
      <LfoMiniThumbnail anchors={anchors} />
    </div>
  );
}

function Cell({ theme, className, children }: { theme?: string; className?: string; children?: ReactNode }) {
  return (
    <div className={"modtable-cell" + (className ? " " + className : "")} data-theme={theme || undefined}>
      {children}
    </div>
  );
}

type RowProps = {
  row: ModRow;
  index: number;
  withLfo: boolean;
  clicked: boolean;
  columns: string;
  onPress: (row: ModRow) => void;
};

function ModTableRowView({ row, index, withLfo, clicked, columns, onPress }: RowProps) {
  const selectedMatch = useAppStore((s) => isRowHighlighted(row, null, s.selectedNodeIds));
  const highlighted = clicked || selectedMatch;
  const macro = rowText(row, "macro");
  const macroId = rowText(row, "macroId");
  const controlId = rowText(row, "controlId");
  const param = rowText(row, "param");
  const paramId = rowText(row, "paramId");
  const destMacroId = rowText(row, "destMacroId");
  const isLfo = row.isLfoMacro === true;
  const isDestMacro = row.isDestMacro === true;
  const isDestLfo = row.isDestLfo === true;
  const macroTheme = rowText(row, "macroTheme");
  const controlTheme = rowText(row, "controlTheme");
  const noDest = param === NO_SOURCE;

  return (
    <div
      className={"modtable-row" + (highlighted ? " highlighted" : "")}
      style={{ gridTemplateColumns: columns }}
      data-row-id={row.id}
      onMouseDownCapture={() => onPress(row)}
    >
      <Cell theme={macroTheme} className="modtable-source">
        {macroId ? (
          <EditableLabel nodeId={macroId} slice={isLfo ? "lfos" : "macros"} event="MACRO_LABEL_CHANGED" compact maxWidth={110} />
        ) : (
          <div className={"modtable-text" + (macro === NO_SOURCE ? " centred" : "")}>{macro}</div>
        )}
        {macro !== NO_SOURCE && macroId && (isLfo ? <LfoMacroControl lfoId={macroId} dropUp={rateMenuOpensUp(index)} /> : <MacroValueSlider macroId={macroId} />)}
      </Cell>
      {withLfo && (
        <Cell theme={macroTheme} className="modtable-lfo">
          {isLfo && macroId ? <LfoThumbnailCell lfoId={macroId} highlighted={highlighted} /> : <span className="modtable-dash">—</span>}
        </Cell>
      )}
      {noDest ? (
        <>
          <Cell />
          <Cell />
          <Cell />
          <Cell />
          <Cell />
        </>
      ) : (
        <>
          <Cell theme={controlTheme} className="modtable-range">
            {controlId && (
              <HorizontalSlider
                paramId={controlId}
                paramKey="modDepth"
                slice="controls"
                juceEvent="CONTROL_MOD_DEPTH_CHANGED"
                jucePayload={(modDepth) => ({ id: controlId, modDepth })}
                min={-1}
                max={1}
                showFill
                skipTouch
                skipFacingValue
              />
            )}
          </Cell>
          <Cell theme={controlTheme} className="modtable-toggle">
            {controlId && <ControlToggle linkId={controlId} storeKey="isBipolar" nativeKey="Bipolar" titleOn="Bipolar" titleOff="Unipolar" icon={ArrowLeftRight} />}
          </Cell>
          <Cell theme={controlTheme} className="modtable-toggle">
            {controlId && <ControlToggle linkId={controlId} storeKey="isReversed" nativeKey="Direction" titleOn="Inverted" titleOff="Normal" icon={ArrowUpDown} />}
          </Cell>
          <Cell theme={rowText(row, "paramTheme")} className="modtable-dest">
            {paramId ? (
              <EditableLabel nodeId={paramId} slice="knobs" event="KNOB_LABEL_CHANGED" compact maxWidth={110} />
            ) : isDestMacro && destMacroId ? (
              <EditableLabel nodeId={destMacroId} slice={isDestLfo ? "lfos" : "macros"} event="MACRO_LABEL_CHANGED" compact maxWidth={110} />
            ) : (
              <div className="modtable-text">{param}</div>
            )}
            {isDestMacro && destMacroId ? (
              isDestLfo ? <FreeRateSlider lfoId={destMacroId} /> : <MacroValueSlider macroId={destMacroId} />
            ) : paramId ? (
              <KnobSliderWithMod knobId={paramId} />
            ) : null}
          </Cell>
          <Cell theme={controlTheme} className="modtable-toggle">
            {controlId && <ControlToggle linkId={controlId} storeKey="isBypassed" nativeKey="Bypass" titleOn="Bypassed" titleOff="Active" icon={Power} />}
          </Cell>
        </>
      )}
    </div>
  );
}

const ModTableRow = memo(ModTableRowView);

function ModTableView({ isOpen }: { isOpen: boolean }) {
  const rows = useAppStore((s) => s.modTableRows);
  const [lastClicked, setLastClicked] = useState<string | null>(null);
  const withLfo = hasLfoSource(rows);
  const columns = tableColumns(withLfo);
  const width = tableWidth(rows, isOpen);

  const onPress = useCallback((row: ModRow) => {
    setLastClicked(row.id);
    useAppStore.getState().setModTableClickedRow(rowClick(row));
  }, []);

  return (
    <div className={"modtable" + (isOpen ? " open" : "")} style={{ width }}>
      {isOpen && (
        <>
          <div className="modtable-title">MODULATIONS</div>
          <div className="modtable-headings" style={{ gridTemplateColumns: columns }}>
            {tableHeadings(withLfo).map((h) => (
              <div key={h.label} title={h.title}>
                {h.label}
              </div>
            ))}
          </div>
          <div className="modtable-body">
            {rows.length === 0 ? (
              <div className="modtable-empty">
                <div>No modulations yet.</div>
                <div>Connect macro nodes to controls to create modulations.</div>
              </div>
            ) : (
              rows.map((row, index) => (
                <ModTableRow
                  key={row.id}
                  row={row}
                  index={index}
                  withLfo={withLfo}
                  clicked={row.id === lastClicked}
                  columns={columns}
                  onPress={onPress}
                />
              ))
            )}
          </div>
        </>
      )}
    </div>
  );
}

export const ModTable = memo(ModTableView);
