import { defineConfig } from "vitest/config";

// The page's benchmarks (tests/bench), run by `npm run bench` and by
// scripts/bench.sh: the built page in headless Chromium, with the bridge
// double (tests/browser/staticPage.ts) or through the native browser bridge
// (tests/browser/harness.ts). They print figures and assert nothing on time.
export default defineConfig({
  test: {
    environment: "node",
    include: ["tests/bench/**/*.perf.ts"],
    globalSetup: ["tests/browser/buildPage.ts"],
    fileParallelism: false,
    testTimeout: 300_000,
    hookTimeout: 120_000,
    // The figures go straight to the output.
    disableConsoleIntercept: true,
    reporters: ["dot"],
  },
});
