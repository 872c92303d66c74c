import { describe, expect, it, vi } from "vitest";
import { CompactThemeSelector, ThemeSelector } from "./ThemeSelector";
import { click, render } from "../../tests/support/render";

const rows = () => [...document.querySelectorAll(".theme-dropdown-row")];

describe("the theme selectors", () => {
  it("open a list in the page body, report the pick and close", () => {
    const onChange = vi.fn();
    const onOpenChange = vi.fn();
    const { container } = render(<CompactThemeSelector value="ocean" onChange={onChange} size={18} onOpenChange={onOpenChange} />);
    const button = container.querySelector("button")!;
    expect(button.classList.contains("nodrag")).toBe(true);
    expect((button.querySelector(".theme-dot") as HTMLElement).style.background).toBe("rgb(0, 188, 212)");

    click(button);
    expect(rows()).toHaveLength(15);
    expect(document.querySelector(".theme-dropdown")!.parentElement).toBe(document.body);
    expect(document.querySelector(".theme-dropdown-row.current")!.textContent).toBe("Ocean");
    click(rows().find((row) => row.textContent === "Honey")!);
    expect(onChange).toHaveBeenCalledExactlyOnceWith("honey");
    expect(rows()).toHaveLength(0);
    expect(onOpenChange.mock.calls).toEqual([[true], [false]]);
  });

  it("close on a click elsewhere, and keep the click on the button from reaching the canvas", () => {
    const canvasClick = vi.fn();
    const { container } = render(
      <div onClick={canvasClick}>
        <ThemeSelector onChange={() => {}} />
      </div>,
    );
    expect(container.textContent).toBe("Select Theme");
    click(container.querySelector("button"));
    expect(canvasClick).not.toHaveBeenCalled();
    click(document.body);
    expect(rows()).toHaveLength(0);
  });
});
