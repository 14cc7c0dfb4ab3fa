// Console warnings and errors also go to the native log, so that a report
// from a user's machine holds what the page complained about.
import { log, LOG_ERROR, LOG_WARN } from "../../native";

export const LOG_MESSAGE_LIMIT = 4000;

function argumentText(value: unknown): string {
  if (value instanceof Error) return `${value.name}: ${value.message}`;
  if (value !== null && typeof value === "object") {
    try {
      return JSON.stringify(value) ?? String(value);
    } catch {
      return String(value);
    }
  }
  return String(value);
}

export function logMessageOf(args: readonly unknown[]): string {
  return args.map(argumentText).join(" ").slice(0, LOG_MESSAGE_LIMIT);
}

let uninstall: (() => void) | null = null;

/**
 * Installs the copy once. A failing log call is swallowed, and anything
 * written to the console while a message is being sent is not sent again:
 * either would otherwise feed the copy its own output.
 */
export function forwardConsoleToLog(): () => void {
  if (uninstall) return uninstall;
  let sending = false;
  const wrap = (method: "warn" | "error", level: number) => {
    const original = console[method];
    console[method] = (...args: unknown[]) => {
      original.apply(console, args);
      if (sending) return;
      sending = true;
      try {
        log(level, logMessageOf(args)).catch(() => {});
      } catch {
        // No bridge: nothing to copy to.
      } finally {
        sending = false;
      }
    };
    return () => {
      console[method] = original;
    };
  };
  const restore = [wrap("warn", LOG_WARN), wrap("error", LOG_ERROR)];
  uninstall = () => {
    restore.forEach((r) => r());
    uninstall = null;
  };
  return uninstall;
}
