import { useEffect } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { TestDialog, testRunPayload, tickTest, useTestDialogState } from "./TestDialog";
import { ControlPanel } from "./ControlPanel";
import { installJuceDouble, type JuceDouble } from "../../tests/support/juceDouble";
import { click, render } from "../../tests/support/render";

let juce: JuceDouble;
beforeEach(() => {
  juce = installJuceDouble();
});

describe("the self-test run's payload", () => {
  const cases: [string, number][] = [
    ["3", 3],
    ["12", 12],
    ["0", 0],
    ["7.9", 7],
    [" 5", 5],
    ["12abc", 12],
    ["abc", 3],
    ["", 3],
  ];
  it.each(cases)("ticks text %j sends %d", (text, ticks) => {
    expect(testRunPayload(text, true, [1, 3])).toEqual({ ticksBetween: ticks, liveUI: true, selectedTests: [1, 3] });
  });

  it("keeps the selection sorted whatever order the tests are ticked in", () => {
    expect(tickTest(tickTest([], 2, true), 0, true)).toEqual([0, 2]);
    expect(tickTest([0, 1, 2, 3], 1, false)).toEqual([0, 2, 3]);
    expect(tickTest([0, 2], 2, true)).toEqual([0, 2]);
  });
});

/** The dialog as the top bar holds it, opened. */
function OpenDialog() {
  const state = useTestDialogState();
  const { setVisible } = state;
  useEffect(() => setVisible(true), [setVisible]);
  return <TestDialog state={state} />;
}

const q = (selector: string) => document.querySelector(selector) as HTMLElement | null;
const byText = (text: string) => [...document.querySelectorAll("label, span, button")].find((e) => e.textContent === text) as HTMLElement;
const checkbox = (label: string) => byText(label).querySelector("input")!;

describe("the self-test dialog", () => {
  it("is closed in the top bar, as nothing opens it", () => {
    render(<ControlPanel />);
    expect(q('[role="dialog"]')).toBeNull();
  });

  it("sends the ticks, live UI and the ticked tests in id order, and closes", () => {
    render(<OpenDialog />);
    expect(q('[role="dialog"]')!.textContent).toContain("JSFX Safety Tests");
    click(checkbox("Live UI updates (slow motion)"));
    click(byText("Unselect all"));
    click(checkbox("3. MAP macro to 3-Band EQ param"));
    click(checkbox("1. Add macro, move knob, verify JSFX"));
    click(byText("Run Tests"));
    expect(juce.sent).toEqual([{ eventId: "RUN_JSFX_TESTS", payload: { ticksBetween: 3, liveUI: true, selectedTests: [0, 2] } }]);
    expect(Object.keys(juce.sent[0].payload as object)).toEqual(["ticksBetween", "liveUI", "selectedTests"]);
    expect(q('[role="dialog"]')).toBeNull();
  });

  it("closes on Cancel and on the overlay, not on a click inside", () => {
    render(<OpenDialog />);
    click(q('[role="dialog"]'));
    expect(q('[role="dialog"]')).not.toBeNull();
    click(q('[data-testid="self-test-overlay"]'));
    expect(q('[role="dialog"]')).toBeNull();
    render(<OpenDialog />);
    click(byText("Select all"));
    click(byText("Cancel"));
    expect(q('[role="dialog"]')).toBeNull();
    expect(juce.sent).toEqual([]);
  });
});
