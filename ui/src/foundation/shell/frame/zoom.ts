// The window's zoom factor: kept in local storage, applied to the web view of
// "main" at start and on every change, always within 0.6 to 1.8.
import { setWebviewZoom } from "../../native";
import { useUIStore } from "../../stores/uiStore";
import { readText, STORAGE_KEYS, writeText } from "../page/storage";

export const ZOOM_MIN = 0.6;
export const ZOOM_MAX = 1.8;
export const ZOOM_STEP = 0.1;
export const ZOOM_DEFAULT = 1;

/** The zoom keys, as pressed with Ctrl and as framed pages send them. */
export type ZoomKey = "=" | "+" | "-" | "0";
const ZOOM_KEYS: readonly string[] = ["=", "+", "-", "0"];

export function isZoomKey(key: unknown): key is ZoomKey {
  return typeof key === "string" && ZOOM_KEYS.includes(key);
}

/** Within the range and on one decimal, so repeated steps land exactly on the ends. */
export function clampZoom(value: number): number {
  const rounded = Math.round(value * 10) / 10;
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, rounded));
}

/** The stored text as a factor: a number is clamped, anything else (missing, blank, words) is 1. */
export function zoomFromText(text: string | null): number {
  const value = text === null || text.trim() === "" ? Number.NaN : Number(text);
  return Number.isFinite(value) ? clampZoom(value) : ZOOM_DEFAULT;
}

export function zoomAfterKey(current: number, key: ZoomKey): number {
  if (key === "0") return ZOOM_DEFAULT;
  return clampZoom(current + (key === "-" ? -ZOOM_STEP : ZOOM_STEP));
}

function apply(factor: number): void {
  useUIStore.getState().setWebviewZoom(factor);
  setWebviewZoom(factor).catch((e) => console.warn("[zoom] could not set the window's zoom", e));
}

/** At start: the stored factor, clamped, is what the window shows. */
export function applyStoredZoom(): number {
  const factor = zoomFromText(readText(STORAGE_KEYS.zoomFactor));
  apply(factor);
  return factor;
}

/** One zoom key: the new factor is applied and stored. */
export function zoomByKey(key: ZoomKey): number {
  const factor = zoomAfterKey(useUIStore.getState().webviewZoom, key);
  writeText(STORAGE_KEYS.zoomFactor, String(factor));
  apply(factor);
  return factor;
}
