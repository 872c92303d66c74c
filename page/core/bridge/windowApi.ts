// The window functions and globals through which the native side reaches the
// page (each function takes one JSON text unless noted). Installed by the
// component that owns the data and removed when it unmounts.
export {};

declare global {
  interface Window {
    loadParsedState?: (text: string) => void;
    refreshEdges?: (text: string) => void;
    handleNodeAdded?: (text: string) => void;
    handleReaperParamChangeBatch?: (text: string) => void;
    setRangeMinMax?: (text: string) => void;
    handleKnobInfoHover?: (text: string) => void;
    handleLfoPropUpdate?: (text: string) => void;
    setLfoRate?: (text: string) => void;
    /** No argument: asks the native side to clear the graph. */
    clearCanvas?: () => void;
    /** Display name of the last touched host parameter; "None" or blank for none. */
    __lastTouchedParam?: string;
    __lastTouchedValue?: number;
    /** LFO and envelope id to its phase, 0..1. */
    __LFO_POSITIONS__?: Record<string, number>;
    __knobInfoHoverSetup?: boolean;
    __viewportChangeBlocked?: boolean;
  }
}
