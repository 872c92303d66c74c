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
    include: ["{shell,nodes,lfo,library}/**/*.test.{ts,tsx}"],
    setupFiles: ["tests/support/setup.ts"],
    reporters: [new SummaryReporter()],
  },
});
