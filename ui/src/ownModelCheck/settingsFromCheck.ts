// What the own-model configuration keeps of a check: the window and tool use
// to store, and the record of the check itself.
import type { OwnModelConfig } from "../model/own/ownModelConfig";
import type { LastCheck, OwnModelCheckResult } from "./types";

export interface CheckedSettings {
  context_window: number | null;
  tools: boolean;
}

type Previous = Pick<OwnModelConfig, "context_window" | "tools"> | null | undefined;

/** The settings to store, or null when there is nothing to store. */
export function ownModelSettingsFromCheck(result: OwnModelCheckResult, previous: Previous): CheckedSettings | null {
  switch (result.state) {
    case "ready":
      return { context_window: result.window, tools: true };
    case "chat_only":
      return { context_window: result.window, tools: false };
    case "context_too_small":
      return { context_window: result.window, tools: !result.toolsRefused };
    case "failed":
      return {
        context_window: result.window ?? previous?.context_window ?? null,
        tools: result.toolsRefused === true ? false : previous?.tools ?? true,
      };
    case "stopped":
      return previous ? { context_window: previous.context_window ?? null, tools: previous.tools } : null;
  }
}

export function lastCheckFromResult(result: OwnModelCheckResult, at: Date): LastCheck {
  let reason: string | undefined;
  let window: number | null | undefined;
  let read: LastCheck["read"];
  if (result.state === "ready" || result.state === "chat_only") {
    window = result.window;
    read = result.reads?.outcome;
  } else if (result.state === "context_too_small") {
    window = result.window;
  } else if (result.state === "failed") {
    reason = result.reason;
    window = result.window;
  }
  // Keys in the order the configuration file keeps; what is not known is left out.
  return {
    state: result.state,
    ...(reason !== undefined ? { reason } : {}),
    ...(window !== undefined && window !== null ? { window } : {}),
    ...(read !== undefined ? { read } : {}),
    at: at.toISOString(),
  };
}
