import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import SummaryReporter from "./tests/support/summaryReporter.ts";

// Page logic, in a simulated DOM.
export default defineConfig({
  plugins: [react()],
  test: {
    environment: "jsdom",
    include: ["{shell,nodes,lfo,library}/**/*.test.{ts,tsx}"],
    reporters: [new SummaryReporter()],
  },
});
