// The dialog that would start the built-in self tests: the ticks between
// tests, live UI updates and which tests to run. Its state belongs to the top
// bar (useTestDialogState); no control of the page opens it.
import { useState } from "react";
import { FlaskConical } from "lucide-react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import {
  cancelButtonStyle,
  clearButtonStyle,
  modalButtonsStyle,
  modalContentStyle,
  modalHeaderStyle,
  modalOverlayStyle,
  modalTitleStyle,
} from "./dialogStyles";

export const SELF_TESTS: { id: number; name: string }[] = [
  { id: 0, name: "Add macro, move knob, verify JSFX" },
  { id: 1, name: "Two macros, delete first, verify second" },
  { id: 2, name: "MAP macro to 3-Band EQ param" },
  { id: 3, name: "MAP multiple 3-Band EQ params" },
];

const ALL_TESTS = SELF_TESTS.map((test) => test.id);

/** The "RUN_JSFX_TESTS" payload: the ticks text as a base-10 integer, else 3. */
export function testRunPayload(ticksText: string, liveUI: boolean, selectedTests: number[]) {
  const ticks = parseInt(ticksText, 10);
  return { ticksBetween: Number.isNaN(ticks) ? 3 : ticks, liveUI, selectedTests: [...selectedTests] };
}

/** The selection with the test ticked (kept sorted) or unticked. */
export function tickTest(selected: number[], id: number, ticked: boolean): number[] {
  const rest = selected.filter((other) => other !== id);
  return ticked ? [...rest, id].sort((a, b) => a - b) : rest;
}

export type TestDialogState = ReturnType<typeof useTestDialogState>;

export function useTestDialogState() {
  const [visible, setVisible] = useState(false);
  const [ticksText, setTicksText] = useState("3");
  const [liveUI, setLiveUI] = useState(false);
  const [selectedTests, setSelectedTests] = useState<number[]>(ALL_TESTS);
  return { visible, setVisible, ticksText, setTicksText, liveUI, setLiveUI, selectedTests, setSelectedTests };
}

const linkStyle = { color: "#00bcd4", fontSize: 11, cursor: "pointer" } as const;

export function TestDialog({ state }: { state: TestDialogState }) {
  const [cancelHover, setCancelHover] = useState(false);
  const [runHover, setRunHover] = useState(false);
  if (!state.visible) return null;
  const close = () => state.setVisible(false);

  return (
    <div style={modalOverlayStyle} data-testid="self-test-overlay" onClick={close}>
      <div style={modalContentStyle} role="dialog" aria-label="JSFX Safety Tests" onClick={(event) => event.stopPropagation()}>
        <div style={modalHeaderStyle}>
          <FlaskConical size={24} color="#00f0ff" />
          <h3 style={modalTitleStyle}>JSFX Safety Tests</h3>
        </div>
        <div style={{ display: "flex", flexDirection: "column", gap: 8 }}>
          <label style={{ display: "flex", alignItems: "center", gap: 8, color: "#aaa", fontSize: 12 }}>
            Ticks between tests:
            <input
              type="number"
              min="1"
              max="100"
              value={state.ticksText}
              onChange={(event) => state.setTicksText(event.target.value)}
              style={{ width: 50, background: "#222", color: "#fff", border: "1px solid #555" }}
            />
          </label>
          <label style={{ display: "flex", alignItems: "center", gap: 8 }}>
            <input type="checkbox" checked={state.liveUI} onChange={(event) => state.setLiveUI(event.target.checked)} />
            Live UI updates (slow motion)
          </label>
          <div style={{ borderTop: "1px solid #444", paddingTop: 8, display: "flex", justifyContent: "space-between" }}>
            <span>Tests:</span>
            <span style={{ display: "flex", gap: 10 }}>
              <span style={linkStyle} onClick={() => state.setSelectedTests(ALL_TESTS)}>
                Select all
              </span>
              <span style={linkStyle} onClick={() => state.setSelectedTests([])}>
                Unselect all
              </span>
            </span>
          </div>
          {SELF_TESTS.map((test) => (
            <label key={test.id} style={{ display: "flex", alignItems: "center", gap: 8 }}>
              <input
                type="checkbox"
                checked={state.selectedTests.includes(test.id)}
                onChange={(event) => state.setSelectedTests(tickTest(state.selectedTests, test.id, event.target.checked))}
              />
              {`${test.id + 1}. ${test.name}`}
            </label>
          ))}
        </div>
        <div style={modalButtonsStyle}>
          <button
            type="button"
            style={{ ...cancelButtonStyle, ...(cancelHover ? { background: "#444", color: "#fff" } : {}) }}
            onMouseEnter={() => setCancelHover(true)}
            onMouseLeave={() => setCancelHover(false)}
            onClick={close}
          >
            Cancel
          </button>
          <button
            type="button"
            style={{ ...clearButtonStyle, background: runHover ? "#00d4f0" : "#00bcd4" }}
            onMouseEnter={() => setRunHover(true)}
            onMouseLeave={() => setRunHover(false)}
            onClick={() => {
              sendToJuce("RUN_JSFX_TESTS", testRunPayload(state.ticksText, state.liveUI, state.selectedTests));
              close();
            }}
          >
            Run Tests
          </button>
        </div>
      </div>
    </div>
  );
}
