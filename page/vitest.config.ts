import { availableParallelism } from "node:os";
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import SummaryReporter from "./tests/support/summaryReporter.ts";
import { pageDefines } from "./pageDefines.ts";

// Page logic, in a simulated DOM, with the double of the native bridge
// installed before every test file (tests/support/setup.ts).
export default defineConfig({
  plugins: [react()],
  // No outside service: tests that need one start a stand-in and hand its address over.
  define: pageDefines({ proxyUrl: "" }),
  test: {
    environment: "jsdom",
    include: ["{shell,nodes,lfo,library,core}/**/*.test.{ts,tsx}"],
    setupFiles: ["tests/support/setup.ts"],
    // Each test file gets a fresh process (its own simulated DOM and module
    // state), so most of a file's time is starting one: a worker per core
    // keeps every core busy. Vitest's own default leaves one core to the
    // main process, which idles once the files are transformed: on two cores
    // that halves the run's speed.
    maxWorkers: availableParallelism(),
    reporters: [new SummaryReporter()],
  },
});
