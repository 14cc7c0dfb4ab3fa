import { defineConfig } from "vitest/config";

// The build output is embedded into the executable; the development server
// serves the same page at the development address.
export default defineConfig({
  esbuild: { jsx: "automatic" },
  server: { port: 1420, strictPort: true },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // Every script is a file of its own, so the policy can list its hash.
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
  },
  test: {
    environment: "jsdom",
    globals: true,
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    // The database that the native set-up makes, for the SQL tests.
    globalSetup: ["src/test/nativeDb/globalSetup.ts"],
    setupFiles: ["src/test/nativeDb/sentCalls.ts"],
  },
});
