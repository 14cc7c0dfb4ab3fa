// The content-security policy of every check page. The page may load scripts,
// styles and fonts from the asset protocol and from the deployment's public
// CDNs and web-font service, but may not fetch, frame or submit anything.
declare const __ZELT_CHECK_SCRIPT_CDNS__: string;
declare const __ZELT_CHECK_FONT_STYLE_ORIGIN__: string;
declare const __ZELT_CHECK_FONT_FILE_ORIGIN__: string;

// Build settings (docs/documents.md, "Render check"): set by the build from the environment.
const SCRIPT_CDNS = typeof __ZELT_CHECK_SCRIPT_CDNS__ === "string" ? __ZELT_CHECK_SCRIPT_CDNS__ : "";
const FONT_STYLE = typeof __ZELT_CHECK_FONT_STYLE_ORIGIN__ === "string" ? __ZELT_CHECK_FONT_STYLE_ORIGIN__ : "";
const FONT_FILES = typeof __ZELT_CHECK_FONT_FILE_ORIGIN__ === "string" ? __ZELT_CHECK_FONT_FILE_ORIGIN__ : "";

const ASSET = "asset: http://asset.localhost";
const join = (...parts: string[]) => parts.filter((p) => p.trim() !== "").join(" ");

export const CHECK_PAGE_DIRECTIVES: readonly string[] = [
  "default-src 'none'",
  join("script-src 'unsafe-inline' 'unsafe-eval'", ASSET, SCRIPT_CDNS),
  join("style-src 'unsafe-inline'", ASSET, SCRIPT_CDNS, FONT_STYLE),
  join("font-src", ASSET, "data:", FONT_FILES, SCRIPT_CDNS),
  join("img-src", ASSET, "data: blob:"),
  join("media-src", ASSET, "data: blob:"),
  "worker-src blob:",
  "connect-src 'none'",
  "frame-src 'none'",
  "object-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
];

export const CHECK_PAGE_POLICY: string = CHECK_PAGE_DIRECTIVES.join("; ");
