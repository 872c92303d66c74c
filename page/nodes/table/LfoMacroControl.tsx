// An LFO source's rate in the modulation table: "Sync" or "Free" (click to
// switch), then the note-value menu in sync mode or the free-rate slider.
import { memo } from "react";
import { useAppStore } from "../../core/store/useAppStore";
import { Dropdown } from "../controls/Dropdown";
import { HorizontalSlider } from "../controls/HorizontalSlider";
import { DEFAULT_SYNC_RATE, SYNC_RATE_OPTIONS } from "./tableLayout";
import { chooseLfoRate, setLfoMode } from "./lfoModeChange";

export function FreeRateSlider({ lfoId }: { lfoId: string }) {
  return (
    <HorizontalSlider
      paramId={lfoId}
      paramKey="freeRate"
      slice="lfos"
      juceEvent="LFO_PROP_CHANGED"
      jucePayload={(val) => ({ nodeId: lfoId, prop: "freeRate", val })}
      skipTouch
      skipFacingValue
    />
  );
}

function LfoMacroControlView({ lfoId, dropUp }: { lfoId: string; dropUp: boolean }) {
  const mode = useAppStore((s) => (Object.hasOwn(s.lfos, lfoId) ? s.lfos[lfoId].mode : undefined));
  const rate = useAppStore((s) => (Object.hasOwn(s.lfos, lfoId) ? s.lfos[lfoId].rate : undefined));
  const sync = mode === "SYNC";
  return (
    <div className="lfo-macro-control">
      <button
        type="button"
        className="lfo-mode-caption nodrag"
        title={sync ? "Switch to Free mode" : "Switch to Sync mode"}
        onClick={() => setLfoMode(lfoId, sync ? "FREE" : "SYNC")}
      >
        {sync ? "Sync" : "Free"}
      </button>
      {sync ? (
        <Dropdown
          options={SYNC_RATE_OPTIONS}
          value={rate || DEFAULT_SYNC_RATE}
          onChange={(value) => chooseLfoRate(lfoId, value)}
          menuClassName="rate-dropdown-grid"
          dropUp={dropUp}
        />
      ) : (
        <FreeRateSlider lfoId={lfoId} />
      )}
    </div>
  );
}

export const LfoMacroControl = memo(LfoMacroControlView);
