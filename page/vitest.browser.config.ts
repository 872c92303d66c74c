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
    // Room for a machine whose cores other work shares: a check waits for
    // what it checks (expect.poll, tests/browser/eventually.ts, a locator's
    // waitFor) up to the poll time-out, and a test's many steps add up.
    testTimeout: 420_000,
    hookTimeout: 300_000,
    expect: { poll: { timeout: 20_000, interval: 50 } },
    reporters: [new SummaryReporter()],
  },
});
