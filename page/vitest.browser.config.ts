import { defineConfig } from "vitest/config";
import SummaryReporter from "./tests/support/summaryReporter.ts";

// The built page in headless Chromium: served by the native browser bridge
// (the test harness from the native build; see tests/browser/harness.ts), or
// built afresh (tests/browser/buildPage.ts) and served with the bridge double
// in the page (tests/browser/staticPage.ts).
export default defineConfig({
  test: {
    environment: "node",
    include: ["tests/browser/**/*.test.ts"],
    globalSetup: ["tests/browser/buildPage.ts"],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
    reporters: [new SummaryReporter()],
  },
});
