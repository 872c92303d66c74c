import { act, createRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { lfoRecord } from "../core/bridge/stateDocument";
import { emptyPresetBank, type PresetSlot } from "../core/store/records";
import { useAppStore } from "../core/store/useAppStore";
import { curve } from "../tests/support/curves";
import { base64Json, installJuceDouble, type JuceDouble } from "../tests/support/juceDouble";
import { click, fire, render as renderInto, type Rendered } from "../tests/support/render";
import { gridPaging, firstAfterWheel, thumbGeometry, visibleItems } from "./gridPaging";
import { LfoThumbnail } from "./LfoThumbnail";
import { PaginatedGrid, type PaginatedGridHandle } from "./PaginatedGrid";
import { PresetOverlay, type PresetOverlayProps } from "./PresetOverlay";

const NODE = "lfo-7";

let juce: JuceDouble;
let rendered: Rendered | null = null;
let container: HTMLElement;

beforeEach(() => {
  juce = installJuceDouble();
  useAppStore.setState({ lfos: { [NODE]: lfoRecord({}) } });
  rendered = null;
});

afterEach(() => {
  vi.restoreAllMocks();
});

// One container per test; rendering again updates what it shows.
const render = (ui: React.ReactElement) => {
  if (rendered) act(() => rendered!.root.render(ui));
  else {
    rendered = renderInto(ui);
    container = rendered.container;
  }
};
const sendBank = (detail: unknown) => fire(window, new CustomEvent("LFO_PRESET_BANK_UPDATE", { detail }));
const slots = () => [...container.querySelectorAll(".lfo-preset-slot")];
const presets = () => useAppStore.getState().lfos[NODE].presets;

function overlay(props: Partial<PresetOverlayProps> = {}) {
  const onClose = vi.fn();
  const all: PresetOverlayProps = { nodeId: NODE, isEnvMode: false, isOpen: true, onClose, ...props };
  render(<PresetOverlay {...all} />);
  return { onClose, rerender: (next: Partial<PresetOverlayProps>) => render(<PresetOverlay {...all} {...next} />) };
}

describe("PresetOverlay", () => {
  it("asks for the bank once on mounting, open or not, and draws nothing while closed", () => {
    const { rerender } = overlay({ isOpen: false, isEnvMode: true });
    expect(container.innerHTML).toBe("");
    rerender({ isOpen: true, isEnvMode: true });
    expect(juce.sent).toEqual([{ eventId: "GET_LFO_THUMBS", payload: { nodeId: NODE, isEnv: true } }]);
    expect(slots()).toHaveLength(12);
  });

  it("saves into the clicked slot and stays open for loading", () => {
    const { onClose } = overlay({ initialSaveMode: true });
    expect(slots()[4].getAttribute("title")).toBe("Overwrite Slot 5");
    juce.reset();
    click(slots()[4]);
    expect(juce.sent).toEqual([{ eventId: "SAVE_LFO_PRESET", payload: { nodeId: NODE, slotIndex: 4, isEnv: false } }]);
    expect(onClose).not.toHaveBeenCalled();
    expect(slots()[4].getAttribute("title")).toBe("Load Slot 5");
  });

  it("loads the clicked slot and closes; reopening starts in the mode asked for", () => {
    const { onClose, rerender } = overlay({ initialSaveMode: true });
    click(slots()[0]);
    juce.reset();
    click(slots()[2]);
    expect(juce.sent).toEqual([{ eventId: "LFO_PRESET_CHANGED", payload: { nodeId: NODE, slotIndex: 2, isEnv: false } }]);
    expect(onClose).toHaveBeenCalledTimes(1);
    rerender({ isOpen: false, initialSaveMode: true });
    rerender({ isOpen: true, initialSaveMode: true });
    expect(slots()[0].getAttribute("title")).toBe("Overwrite Slot 1");
  });

  it("closes on a click beside the grid, not inside it", () => {
    const { onClose } = overlay();
    click(container.querySelector(".lfo-preset-grid"));
    expect(onClose).not.toHaveBeenCalled();
    click(container.querySelector(".lfo-preset-overlay"));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("takes every bank sent: a curve shows its thumbnail and a delete button, an empty list too, null the slot number", () => {
    overlay({ isEnvMode: true });
    const bank: PresetSlot[] = emptyPresetBank();
    bank[0] = curve([0, 0, 0.5], [1, 1, 0.5]);
    bank[1] = [];
    sendBank(base64Json(bank));
    expect(presets()).toEqual(bank);
    const [filled, empty, none] = slots();
    expect(filled.querySelector("path")!.getAttribute("d")).toMatch(/^M 2\.0 28\.0 L/);
    expect(empty.querySelector("path")!.getAttribute("d")).toBe("");
    expect(none.querySelector("svg")).toBeNull();
    expect(none.textContent).toBe("3");

    juce.reset();
    click(filled.querySelector(".lfo-preset-delete"));
    expect(juce.sent).toEqual([{ eventId: "DELETE_LFO_PRESET", payload: { slotIndex: 0, isEnv: true } }]);
  });

  it.each([
    ["not Base64", "%%%"],
    ["not JSON", btoa("not json")],
    ["not a list", base64Json({ presets: [] })],
    ["no text at all", undefined],
  ])("keeps the presets and logs for each node when the bank is %s", (_, detail) => {
    useAppStore.setState((s) => ({ lfos: { ...s.lfos, "lfo-8": lfoRecord({}) } }));
    overlay();
    const bank = [curve([0, 0.5, 0.5], [1, 0.5, 0.5]), ...Array.from({ length: 31 }, () => null)];
    sendBank(base64Json(bank));
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    sendBank(detail);
    expect(presets()).toEqual(bank);
    expect(error.mock.calls.map((call) => call[0])).toEqual([
      "LFO lfo-7 failed to decode preset bank:",
      "LFO lfo-8 failed to decode preset bank:",
    ]);
  });

  it("decodes the bank's text as UTF-8", () => {
    overlay();
    const bank = [[{ x: 0, y: 0, tension: 0.5, note: "ä€" }], ...Array.from({ length: 31 }, () => null)];
    sendBank(base64Json(bank));
    expect(presets()).toEqual(bank);
  });

  it("gives the bank to an editor out of view, which shows it when mounted, and asks once per document", () => {
    overlay({ isOpen: false });
    rendered!.unmount();
    rendered = null;
    const bank = [curve([0, 0.5, 0.5], [1, 0.5, 0.5]), ...Array.from({ length: 31 }, () => null)];
    sendBank(base64Json(bank));
    expect(presets()).toEqual(bank);
    juce.reset();
    overlay();
    expect(slots()[0].querySelector("path")!.getAttribute("d")).toMatch(/^M /);
    expect(juce.sent).toEqual([]);
    rendered!.unmount();
    rendered = null;
    useAppStore.setState((s) => ({ documentVersion: s.documentVersion + 1 }));
    overlay();
    expect(juce.sent).toEqual([{ eventId: "GET_LFO_THUMBS", payload: { nodeId: NODE, isEnv: false } }]);
  });
});

describe("PaginatedGrid", () => {
  it("pages 32 items in 4 columns with 3 rows in view over rows 0 to 5", () => {
    const paging = gridPaging(32, 4, 3);
    expect(paging).toEqual({ rows: 8, maxFirst: 5, scrollable: true });
    let first = 0;
    for (let i = 0; i < 10; i++) first = firstAfterWheel(first, 120, paging.maxFirst);
    expect(first).toBe(5);
    expect(visibleItems(first, 4, 3, 32)).toEqual([20, 32]);
    expect(firstAfterWheel(0, -3, 5)).toBe(0);
    expect(gridPaging(12, 4, 3)).toEqual({ rows: 3, maxFirst: 0, scrollable: false });
    expect(visibleItems(0, 4, 4, 10)).toEqual([0, 10]);
  });

  it("sizes and places the thumb along the track", () => {
    const paging = gridPaging(32, 4, 3);
    expect(thumbGeometry(0, paging, 3, 114)).toEqual({ height: 42.75, offset: 0 });
    expect(thumbGeometry(5, paging, 3, 114).offset).toBeCloseTo(114 - 42.75, 12);
    expect(thumbGeometry(0, gridPaging(400, 1, 3), 3, 114).height).toBe(8);
  });

  const renderGrid = (itemCount: number, ref?: React.Ref<PaginatedGridHandle>, onOuterMouseDown?: () => void) =>
    render(
      <div onMouseDown={onOuterMouseDown}>
        <PaginatedGrid
          ref={ref}
          itemCount={itemCount}
          columns={4}
          rowHeight={38}
          visibleRows={3}
          renderItems={(first, end) =>
            Array.from({ length: end - first }, (_, i) => <span key={first + i} className="item">{first + i}</span>)
          }
        />
      </div>,
    );
  const shown = () => [...container.querySelectorAll(".item")].map((e) => Number(e.textContent));
  const wheel = (deltaY: number) => {
    const event = new WheelEvent("wheel", { deltaY, bubbles: true, cancelable: true });
    act(() => {
      container.querySelector(".item")!.dispatchEvent(event);
    });
    return event;
  };

  it("moves a row per wheel event, keeps the wheel to itself, and stops at the last page", () => {
    const outside = vi.fn();
    container.addEventListener("wheel", outside);
    renderGrid(32);
    const event = wheel(100);
    expect(event.defaultPrevented).toBe(true);
    expect(outside).not.toHaveBeenCalled();
    expect(shown()[0]).toBe(4);
    for (let i = 0; i < 8; i++) wheel(100);
    expect(shown()).toEqual([20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31]);
    wheel(-1);
    expect(shown()[0]).toBe(16);
  });

  it("jumps to the end on request and back within range when items go", () => {
    const ref = createRef<PaginatedGridHandle>();
    renderGrid(32, ref);
    act(() => ref.current!.scrollToEnd());
    expect(shown()[0]).toBe(20);
    renderGrid(14, ref);
    expect(shown()).toEqual([4, 5, 6, 7, 8, 9, 10, 11, 12, 13]);
    expect(container.querySelector(".paginated-grid-track")).not.toBeNull();
    renderGrid(12, ref);
    expect(shown()[0]).toBe(0);
    expect(container.querySelector(".paginated-grid-track")).toBeNull();
  });

  it("jumps to the pressed place on the track and follows a drag of it", () => {
    const outside = vi.fn();
    renderGrid(32, undefined, outside);
    const track = container.querySelector(".paginated-grid-track")!;
    track.getBoundingClientRect = () => ({ top: 100, left: 0, height: 114, width: 6 }) as DOMRect;
    act(() => {
      track.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, clientY: 100 + 114 * 0.45 }));
    });
    expect(outside).not.toHaveBeenCalled();
    expect(shown()[0]).toBe(8);
    const travel = 114 - 42.75;
    act(() => {
      window.dispatchEvent(new MouseEvent("mousemove", { clientY: 100 + 114 * 0.45 + travel * 0.4 }));
    });
    expect(shown()[0]).toBe(16);
    act(() => {
      window.dispatchEvent(new MouseEvent("mouseup"));
      window.dispatchEvent(new MouseEvent("mousemove", { clientY: 0 }));
    });
    expect(shown()[0]).toBe(16);
  });
});

describe("LfoThumbnail", () => {
  it("draws the curve fitted in a 40 × 30 view, or stretched with a constant stroke", () => {
    render(<LfoThumbnail anchors={curve([0, 0.5, 0.5], [1, 0.5, 0.5])} />);
    const svg = container.querySelector("svg")!;
    expect(svg.getAttribute("viewBox")).toBe("0 0 40 30");
    expect(svg.getAttribute("preserveAspectRatio")).toBe("xMidYMid meet");
    expect(svg.querySelector("path")!.getAttribute("d")).toMatch(/^M 2\.0 15\.0 L 5\.6 15\.0 .* L 38\.0 15\.0$/);
    render(<LfoThumbnail anchors={curve([0, 0.5, 0.5], [1, 0.5, 0.5])} stretch />);
    expect(svg.getAttribute("preserveAspectRatio")).toBe("none");
    expect(svg.querySelector("path")!.getAttribute("vector-effect")).toBe("non-scaling-stroke");
  });
});
