// Whether previewed pages may load resources from the web: a build setting
// (ZELT_PREVIEW_WEB_LOADING, on as built). With it off, every preview carries
// a policy that lets the page load only from the shell's asset protocol and
// reach nothing else.
declare const __ZELT_PREVIEW_WEB_LOADING__: boolean;

export const PREVIEW_WEB_LOADING: boolean =
  typeof __ZELT_PREVIEW_WEB_LOADING__ === "boolean" ? __ZELT_PREVIEW_WEB_LOADING__ : true;

/** The shell's asset protocol, as its scheme and as its local http origin. */
export const ASSET_ORIGINS = "asset: http://asset.localhost";

export const PREVIEW_POLICY: string = [
  "default-src 'none'",
  `script-src 'unsafe-inline' 'unsafe-eval' ${ASSET_ORIGINS}`,
  `style-src 'unsafe-inline' ${ASSET_ORIGINS}`,
  `font-src ${ASSET_ORIGINS} data:`,
  `img-src ${ASSET_ORIGINS} data: blob:`,
  `media-src ${ASSET_ORIGINS} data: blob:`,
  "worker-src blob:",
  "connect-src 'none'",
  "frame-src 'none'",
  "object-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");

/** The policy a preview carries: none while web loading is on. */
export const previewPolicy = (webLoading: boolean = PREVIEW_WEB_LOADING): string | null => (webLoading ? null : PREVIEW_POLICY);
