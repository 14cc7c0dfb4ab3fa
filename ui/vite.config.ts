import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

import { defineConfig } from "vitest/config";

// Deployment values of the render check's page policy (docs/documents.md, "Render check"): the public
// script CDNs and the web-font service its pages may load from.
const checkSetting = (name: string, fallback: string) => JSON.stringify(process.env[name] ?? fallback);

// The pages the assistant writes on the house template load MathJax from a
// public CDN (the deployment value ZELT_PAGE_MATHJAX_URL). The default names
// the installed MathJax's own file by its version on a CDN that serves npm
// packages unchanged, so its SHA-384 is taken from that file here and the page
// pins it; another address is written without a digest.
const PAGE_MATHJAX_FILE = "es5/tex-mml-chtml.js";
const mathJaxFolder = new URL("node_modules/mathjax/", import.meta.url);
const mathJaxVersion: string = JSON.parse(readFileSync(new URL("package.json", mathJaxFolder), "utf8")).version;
const defaultPageMathJax = `https://cdn.jsdelivr.net/npm/mathjax@${mathJaxVersion}/${PAGE_MATHJAX_FILE}`;
const pageMathJax = process.env.ZELT_PAGE_MATHJAX_URL?.trim() || defaultPageMathJax;
const pageMathJaxIntegrity =
  pageMathJax === defaultPageMathJax
    ? `sha384-${createHash("sha384").update(readFileSync(new URL(PAGE_MATHJAX_FILE, mathJaxFolder))).digest("base64")}`
    : "";

// The build output is embedded into the executable; the development server
// serves the same page at the development address.
export default defineConfig({
  esbuild: { jsx: "automatic" },
  define: {
    __ZELT_CHECK_SCRIPT_CDNS__: checkSetting(
      "ZELT_CHECK_SCRIPT_CDNS",
      "https://cdn.jsdelivr.net https://unpkg.com https://cdnjs.cloudflare.com",
    ),
    __ZELT_CHECK_FONT_STYLE_ORIGIN__: checkSetting("ZELT_CHECK_FONT_STYLE_ORIGIN", "https://fonts.googleapis.com"),
    __ZELT_CHECK_FONT_FILE_ORIGIN__: checkSetting("ZELT_CHECK_FONT_FILE_ORIGIN", "https://fonts.gstatic.com"),
    // The hosted model service's base address (the CMake setting ZELT_HOSTED_BASE_URL; empty: not set up).
    __ZELT_HOSTED_BASE_URL__: checkSetting("ZELT_HOSTED_BASE_URL", ""),
    // The GitHub OAuth application's client id (the CMake setting ZELT_GITHUB_CLIENT_ID; empty: no GitHub sign-in).
    __ZELT_GITHUB_CLIENT_ID__: checkSetting("ZELT_GITHUB_CLIENT_ID", ""),
    // The join page every invitation link starts with (the CMake setting ZELT_JOIN_PAGE).
    __ZELT_JOIN_PAGE__: checkSetting("ZELT_JOIN_PAGE", "https://example.com/join"),
    // Whether previewed workspace pages may load from the web (the CMake setting ZELT_PREVIEW_WEB_LOADING, on as built).
    __ZELT_PREVIEW_WEB_LOADING__: JSON.stringify(!/^(off|0|false|no)$/i.test(process.env.ZELT_PREVIEW_WEB_LOADING?.trim() ?? "")),
    __ZELT_PAGE_MATHJAX_URL__: JSON.stringify(pageMathJax),
    __ZELT_PAGE_MATHJAX_INTEGRITY__: JSON.stringify(pageMathJaxIntegrity),
  },
  // The graph library's renderer package imports three.js's WebGPU build,
  // which it uses only when asked to; the graph always draws with WebGL.
  resolve: {
    alias: [{ find: /^three\/webgpu$/, replacement: fileURLToPath(new URL("src/views/graph/scene/noWebGpu.ts", import.meta.url)) }],
  },
  server: { port: 1420, strictPort: true },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // Every script is a file of its own, so the policy can list its hash.
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    rollupOptions: {
      // The render check is loaded only when the assistant's tool asks for it:
      // a second input makes sure the build emits its chunk, under a fixed name.
      input: { index: "index.html", renderCheck: "src/renderCheck/index.ts" },
      // Entry points keep their exports even where nothing imports them yet.
      preserveEntrySignatures: "exports-only",
      output: {
        entryFileNames: (chunk) => (chunk.name === "renderCheck" ? "assets/render-check.js" : "assets/[name]-[hash].js"),
      },
    },
  },
  test: {
    // A page (jsdom) only for the views' tests and the few others that touch
    // one (they say so in their first line): building a page for each of the
    // other files was a third of the run.
    environment: "node",
    environmentMatchGlobs: [["src/**/*.test.tsx", "jsdom"]],
    globals: true,
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    // The database that the native set-up makes, for the SQL tests.
    globalSetup: ["src/test/nativeDb/globalSetup.ts"],
    setupFiles: ["src/test/nativeDb/sentCalls.ts"],
    // The suites share the machine with native builds and the window tests:
    // a view test over the real database can take seconds there, and only
    // its result counts, never its time.
    testTimeout: 30_000,
    // Style sheets are empty in tests, except KaTeX's read as text, which an
    // exported note carries.
    css: { include: [/katex\.min\.css\?raw$/] },
  },
});
