// The theme list for React: re-renders on every new list. The first mount
// installs the page's "themesLoaded" listener; every mount asks the native
// side for the list once.
import { useEffect, useState, useSyncExternalStore } from "react";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import {
  attachThemesListener,
  getAvailableThemes,
  getThemes,
  initFactoryThemes,
  isLoadingThemes,
  subscribeToThemes,
  type ThemeSummary,
} from "./themeManager";
import type { ThemeRecord } from "./factoryThemes";

// One snapshot object per list, so React sees a change only when a list arrives.
let snapshot = { themes: getThemes(), loading: isLoadingThemes() };
subscribeToThemes(() => {
  snapshot = { themes: getThemes(), loading: isLoadingThemes() };
});

export function useThemeManager(): {
  themes: ThemeRecord[];
  loading: boolean;
  initFactoryThemes: (records: ThemeRecord[]) => void;
} {
  const { themes, loading } = useSyncExternalStore(subscribeToThemes, () => snapshot);
  useEffect(() => {
    attachThemesListener();
    sendToJuce("GET_ALL_THEMES", {});
  }, []);
  return { themes, loading, initFactoryThemes };
}

/** The themes to offer in a selector, read again whenever the list changes. */
export function useAvailableThemes(): ThemeSummary[] {
  const [themes, setThemes] = useState<ThemeSummary[]>(getAvailableThemes);
  useEffect(() => {
    const refresh = () => setThemes(getAvailableThemes());
    window.addEventListener("themesUpdated", refresh);
    return () => window.removeEventListener("themesUpdated", refresh);
  }, []);
  return themes;
}
