import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { viteSingleFile } from "vite-plugin-singlefile";
import { pageDefines } from "./pageDefines.ts";

// One self-contained index.html (scripts, styles and imported images inline);
// the two logo files in public/ are copied beside it for the native side.
export default defineConfig({
  plugins: [react(), viteSingleFile()],
  define: pageDefines(),
  build: {
    outDir: "dist",
    emptyOutDir: true,
    reportCompressedSize: false,
    rollupOptions: {
      // The front-end library evaluates scripts it is handed on one platform;
      // that is its business.
      onwarn(warning, warn) {
        if (warning.code === "EVAL" && warning.id?.includes("juce-framework-frontend-mirror")) return;
        warn(warning);
      },
    },
  },
});
