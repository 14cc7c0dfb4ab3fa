// The shell services the front end calls itself ("plugin:" + service + "|" + operation).
import type { Channel } from "./channel";
import { invoke } from "./invoke";

const MAIN = "main";

// ---------------------------------------------------------------- path

/** The application-data directory, as the path service resolves it. */
export const appDataDir = () => invoke<string>("plugin:path|resolve_directory", { directory: "AppData" });
export const joinPath = (...paths: string[]) => invoke<string>("plugin:path|join", { paths });

// ---------------------------------------------------------------- fs (inside the application-data directory)

export interface WriteOptions {
  append?: boolean;
}
const fileHeaders = (path: string, options?: WriteOptions) => ({
  headers: {
    "Zelt-Path": encodeURIComponent(path),
    "Zelt-Options": encodeURIComponent(JSON.stringify(options ?? {})),
  },
});

export const mkdir = (path: string) => invoke<null>("plugin:fs|mkdir", { path, options: { recursive: true } });
/** The bytes travel as the raw body; the path and the options in headers. */
export const writeFile = (path: string, data: Uint8Array, options?: WriteOptions) =>
  invoke<null>("plugin:fs|write_file", data, fileHeaders(path, options));
export const writeTextFile = (path: string, text: string, options?: WriteOptions) =>
  invoke<null>("plugin:fs|write_text_file", new TextEncoder().encode(text), fileHeaders(path, options));
export const readTextFile = (path: string) => invoke<string>("plugin:fs|read_text_file", { path });

// ---------------------------------------------------------------- dialog

export interface DialogFilter {
  name: string;
  extensions: string[];
}
export const openDialog = (options: { multiple?: boolean; directory?: boolean; filters?: DialogFilter[] }) =>
  invoke<string | string[] | null>("plugin:dialog|open", {
    options: { multiple: options.multiple ?? false, directory: options.directory ?? false, filters: options.filters ?? [] },
  });
export const saveDialog = (options: { defaultPath?: string; filters?: DialogFilter[] }) =>
  invoke<string | null>("plugin:dialog|save", {
    options: { defaultPath: options.defaultPath ?? null, filters: options.filters ?? [] },
  });

// ---------------------------------------------------------------- shell

const OPENABLE = /^(https?:\/\/|mailto:|tel:)/i;
/** Opens a web, mail or telephone address with the system; anything else is refused. */
export function openAddress(address: string): Promise<null> {
  if (!OPENABLE.test(address.trim()))
    return Promise.reject(`Only web, mail and telephone addresses can be opened: ${address}`);
  return invoke<null>("plugin:shell|open", { path: address.trim() });
}

// ---------------------------------------------------------------- window and web view

export const windowMinimize = (label = MAIN) => invoke<null>("plugin:window|minimize", { label });
export const windowToggleMaximize = (label = MAIN) => invoke<null>("plugin:window|toggle_maximize", { label });
export const windowClose = (label = MAIN) => invoke<null>("plugin:window|close", { label });
export const windowIsMaximized = (label = MAIN) => invoke<boolean>("plugin:window|is_maximized", { label });
export const windowStartDragging = (label = MAIN) => invoke<null>("plugin:window|start_dragging", { label });
export const setWebviewZoom = (value: number, label = MAIN) =>
  invoke<null>("plugin:webview|set_webview_zoom", { label, value });

// ---------------------------------------------------------------- log, process, updater, deep links, app

export const LOG_WARN = 4;
export const LOG_ERROR = 5;
export const log = (level: number, message: string) => invoke<null>("plugin:log|log", { level, message });
export const restart = () => invoke<null>("plugin:process|restart");
/** The update feed the running program checks, or null for a build without one. */
export const updaterFeed = () => invoke<string | null>("plugin:updater|feed");
export const updaterCheck = () => invoke<unknown>("plugin:updater|check");
export const updaterDownloadAndInstall = (onEvent: Channel) =>
  invoke<null>("plugin:updater|download_and_install", { onEvent });
export const deepLinkGetCurrent = () => invoke<string[] | null>("plugin:deep-link|get_current");
export const appVersion = () => invoke<string>("plugin:app|version");
export const appName = () => invoke<string>("plugin:app|name");
