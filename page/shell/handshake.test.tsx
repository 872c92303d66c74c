// The start of a page, in a file of its own: the theme list's module state
// lives as long as the page does.
import { expect, it, vi } from "vitest";
import { App } from "./App";
import { FACTORY_THEMES } from "../library/themes/factoryThemes";
import { base64Json, installJuceDouble } from "../tests/support/juceDouble";
import { native, render } from "../tests/support/render";

it("announces the page, asks for settings and themes, and hands over the factory themes once after the first list", () => {
  const juce = installJuceDouble();
  let loaderAtReady: unknown;
  juce.listen((event) => {
    if (event.eventId === "REACT_READY") loaderAtReady = window.loadParsedState;
  });
  render(<App />);
  expect(juce.names()).toEqual(["REACT_READY", "GET_GLOBAL_SETTINGS", "GET_ALL_THEMES"]);
  expect(juce.events("GET_ALL_THEMES")).toEqual([{}]);
  expect(loaderAtReady).toBeTypeOf("function");

  // A list that does not decode is not the first list.
  vi.spyOn(console, "error").mockImplementation(() => {});
  native(() => juce.dispatch("themesLoaded", "not Base64!"));
  expect(juce.events("INIT_FACTORY_THEMES")).toEqual([]);

  native(() => juce.dispatch("themesLoaded", base64Json([{ id: "mine", label: "Mine", color: "#123456", variables: {} }])));
  native(() => juce.dispatch("themesLoaded", base64Json(FACTORY_THEMES)));
  const sent = juce.events("INIT_FACTORY_THEMES") as object[][];
  expect(sent).toHaveLength(1);
  expect(sent[0]).toEqual(FACTORY_THEMES.map((theme) => ({ ...theme, factory: true })));
  expect(juce.names().slice(0, 4)).toEqual(["REACT_READY", "GET_GLOBAL_SETTINGS", "GET_ALL_THEMES", "INIT_FACTORY_THEMES"]);
});
