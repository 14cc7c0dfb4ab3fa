// The route to the user's own model server, reached only through the native
// own-model commands (they add the address and the stored key).
import { completeStructured } from "../structured/completeStructured";
import { OwnServerRefusal, StructuredOutputError } from "../structured/errors";
import type { ModelProvider, ProviderCapabilities, StructuredRequest, StructuredResult } from "../types";
import { completeOwnModelOnce } from "./completeOwnModelOnce";
import { isJsonOnly, markJsonOnly } from "./jsonOnlySet";
import { profileOfConfig, readOwnModelState } from "./ownModelConfig";
import { streamOwnModel } from "./streamOwnModel";
import { NOT_CONNECTED_TEXT, STATUS_UNREADABLE_TEXT } from "./texts";

const UNKNOWN_WINDOW = 16384;

async function savedConfig() {
  let state;
  try {
    state = await readOwnModelState();
  } catch {
    throw new Error(STATUS_UNREADABLE_TEXT);
  }
  return state?.config ?? null;
}

/** A forced tool call this server cannot take: worth asking again for bare JSON. */
export function wantsJsonMode(failure: unknown): boolean {
  if (failure instanceof OwnServerRefusal) {
    return failure.cause === "no_tools" || (failure.cause === null && (failure.status === 400 || failure.status === 422));
  }
  return failure instanceof StructuredOutputError && failure.complaints.some((c) => c.includes("answered in prose instead of calling"));
}

export class OwnServerProvider implements ModelProvider {
  readonly kind = "own_server" as const;

  async capabilities(): Promise<ProviderCapabilities> {
    const config = await savedConfig().catch(() => null);
    const tools = config?.tools === true;
    return {
      tools,
      vision: config?.vision === true,
      pdf: false,
      window: config?.context_window && config.context_window > 0 ? config.context_window : UNKNOWN_WINDOW,
      structured: tools && !isJsonOnly(config!.base_url) ? "tool" : "json",
    };
  }

  stream = streamOwnModel;

  async complete(request: StructuredRequest, signal?: AbortSignal): Promise<StructuredResult> {
    const config = await savedConfig();
    if (!config) throw new Error(NOT_CONNECTED_TEXT);
    const profile = profileOfConfig(config);
    const sender = (body: Record<string, unknown>) => completeOwnModelOnce(body, signal);
    if (!config.tools || isJsonOnly(config.base_url)) return completeStructured(request, { profile, mode: "json", sender });
    try {
      return await completeStructured(request, { profile, mode: "tool", sender });
    } catch (failure) {
      if (signal?.aborted || !wantsJsonMode(failure)) throw failure;
      const result = await completeStructured(request, { profile, mode: "json", sender });
      if (failure instanceof OwnServerRefusal) markJsonOnly(config.base_url);
      return result;
    }
  }
}
