// The preset bank of one LFO or envelope editor: a layer over the curve
// canvas with the 32 slots as thumbnails. In load mode a click loads the slot
// into the node, in save mode it stores the node into the slot; filled slots
// can be deleted. The bank itself comes from the native side, which sends it
// for every editor on the page at once: it goes into every LFO record, so an
// editor out of view (not mounted) shows it when it comes into view.
import { useEffect, useState } from "react";
import { sendToJuce } from "../core/bridge/sendToJuce";
import { sendOncePerDocument } from "../core/bridge/sendOncePerDocument";
import { useAppStore } from "../core/store/useAppStore";
import { LfoThumbnail } from "./LfoThumbnail";
import { PaginatedGrid } from "./PaginatedGrid";
import { useLfoRecord, type PresetSlot } from "./lfoStore";
import { emptyPresetBank } from "../core/store/records";
import { decodePresetBank, isFilled } from "./presetBank";

export type PresetOverlayProps = {
  nodeId: string;
  isEnvMode: boolean;
  isOpen: boolean;
  initialSaveMode?: boolean;
  onClose: () => void;
};

export function PresetOverlay({ nodeId, isEnvMode, isOpen, initialSaveMode = false, onClose }: PresetOverlayProps) {
  const presets = useLfoRecord(nodeId)?.presets ?? EMPTY_BANK;
  const [saveMode, setSaveMode] = useState(false);

  useEffect(() => {
    setSaveMode(isOpen ? initialSaveMode : false);
  }, [isOpen, initialSaveMode]);

  // Asked on mounting, open or not, once per document.
  useEffect(() => {
    sendOncePerDocument("GET_LFO_THUMBS", nodeId, { nodeId, isEnv: isEnvMode });
  }, []);

  if (!isOpen) return null;

  const onSlotClick = (slotIndex: number) => {
    if (saveMode) {
      sendToJuce("SAVE_LFO_PRESET", { nodeId, slotIndex, isEnv: isEnvMode });
      setSaveMode(false);
    } else {
      sendToJuce("LFO_PRESET_CHANGED", { nodeId, slotIndex, isEnv: isEnvMode });
      onClose();
    }
  };

  return (
    <div
      className="lfo-preset-overlay"
      onClick={onClose}
      style={{
        position: "absolute",
        inset: 0,
        zIndex: 20,
        background: "rgba(10, 10, 10, 0.98)",
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
        padding: 4,
        boxSizing: "border-box",
      }}
    >
      <PresetGrid presets={presets} isSaveMode={saveMode} isEnvMode={isEnvMode} onSlotClick={onSlotClick} />
    </div>
  );
}

const EMPTY_BANK = emptyPresetBank();

// Every editor takes every bank: the message names neither the node nor the
// kind. A bank that cannot be read is reported for each of them.
window.addEventListener("LFO_PRESET_BANK_UPDATE", (e: Event) => {
  let bank: PresetSlot[];
  try {
    bank = decodePresetBank((e as CustomEvent).detail);
  } catch (err) {
    for (const id of Object.keys(useAppStore.getState().lfos)) console.error(`LFO ${id} failed to decode preset bank:`, err);
    return;
  }
  useAppStore.getState().setLfoPresets(bank);
});

export type PresetGridProps = {
  presets: ReadonlyArray<PresetSlot>;
  isSaveMode: boolean;
  isEnvMode: boolean;
  onSlotClick: (index: number) => void;
};

export function PresetGrid({ presets, isSaveMode, isEnvMode, onSlotClick }: PresetGridProps) {
  const renderSlots = (first: number, end: number) => {
    const slots = [];
    for (let index = first; index < end; index++) {
      const preset = presets[index];
      const filled = isFilled(preset);
      slots.push(
        <div
          key={index}
          className={`lfo-preset-slot ${isSaveMode ? "save" : "load"}${filled ? " filled" : ""}`}
          title={`${isSaveMode ? "Overwrite" : "Load"} Slot ${index + 1}`}
          onClick={() => onSlotClick(index)}
        >
          {filled ? (
            <>
              <LfoThumbnail anchors={preset} />
              <button
                type="button"
                className="lfo-preset-delete"
                onClick={(e) => {
                  e.stopPropagation();
                  sendToJuce("DELETE_LFO_PRESET", { slotIndex: index, isEnv: isEnvMode });
                }}
              >
                x
              </button>
            </>
          ) : (
            <span className="lfo-preset-number">{index + 1}</span>
          )}
        </div>,
      );
    }
    return slots;
  };

  return (
    <div className="lfo-preset-grid" onClick={(e) => e.stopPropagation()} style={{ width: "100%" }}>
      <style>{presetGridCSS}</style>
      <PaginatedGrid itemCount={presets.length} columns={4} rowHeight={38} visibleRows={3} renderItems={renderSlots} />
    </div>
  );
}

const presetGridCSS = `
.lfo-preset-slot {
  position: relative;
  margin: 2px;
  border: 1px solid var(--panel-border, #333);
  border-radius: 3px;
  background: var(--panel-bg, #161616);
  display: flex;
  align-items: center;
  justify-content: center;
  cursor: pointer;
  overflow: hidden;
}
.lfo-preset-slot.load:hover {
  border-color: var(--node-border, #00f0ff);
  box-shadow: 0 0 4px var(--node-border, #00f0ff);
}
.lfo-preset-slot.save {
  border: 1px dashed #552200;
}
.lfo-preset-slot.save:hover {
  border: 1px solid #ff5500;
  animation: lfoPresetSavePulse 1s ease-in-out infinite;
}
@keyframes lfoPresetSavePulse {
  0%, 100% { border-color: #ff5500; box-shadow: 0 0 6px #ff5500; }
  50% { border-color: #ffaa00; box-shadow: 0 0 6px #ffaa00; }
}
.lfo-preset-number {
  font-size: 10px;
  color: var(--btn-text, #555);
}
.lfo-preset-delete {
  position: absolute;
  top: 1px;
  right: 1px;
  width: 12px;
  height: 12px;
  padding: 0;
  border: none;
  border-radius: 2px;
  background: rgba(0, 0, 0, 0.6);
  color: #ff4466;
  font-size: 9px;
  line-height: 12px;
  cursor: pointer;
  visibility: hidden;
}
.lfo-preset-slot:hover .lfo-preset-delete {
  visibility: visible;
}
`;
