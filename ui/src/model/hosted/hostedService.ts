// The hosted model service: its base address is a deployment value of the
// build (empty unless set), and every request carries the application's
// version and the session token. Nothing about the token leaves this module
// except in the Authorization header.
import { useSettingsStore } from "../../foundation/stores/settingsStore";
import { hostedSession } from "./hostedSession";

declare const __ZELT_HOSTED_BASE_URL__: string;

const BUILT_IN_BASE_URL = typeof __ZELT_HOSTED_BASE_URL__ === "string" ? __ZELT_HOSTED_BASE_URL__ : "";

export const NOT_SET_UP_TEXT =
  "Zelt's own models are not set up in this build. Connect a model of your own in Settings, under AI.";

let baseUrlOverride: string | null = null;

/** Points the route at another address (tests); null goes back to the built-in one. */
export function setHostedBaseUrlForTests(url: string | null): void {
  baseUrlOverride = url;
}

export const hostedBaseUrl = (): string => (baseUrlOverride ?? BUILT_IN_BASE_URL).replace(/\/+$/, "");

/** Whether this build has the hosted model service at all: without its address, the user's own model is the only route. */
export const hostedModelsAvailable = (): boolean => hostedBaseUrl() !== "";

/** A refusal of the hosted service, with its status and the answer's error code. */
export class HostedModelError extends Error {
  constructor(
    message: string,
    readonly status: number,
    readonly code: string | null,
  ) {
    super(message);
    this.name = "HostedModelError";
  }
}

export const notSignedIn = () => new HostedModelError(NOT_SET_UP_TEXT, 401, "not_signed_in");

export interface HostedCall {
  url: string;
  headers: Record<string, string>;
}

/** The address and headers of a call to `path`, or null when there is no address or no token. */
export async function hostedCall(path: string, extraHeaders: Record<string, string> = {}): Promise<HostedCall | null> {
  const base = hostedBaseUrl();
  if (base === "") return null;
  let token: string | null;
  try {
    token = await hostedSession().token();
  } catch {
    token = null;
  }
  // A token that cannot travel as a header value is no token (and never lands in a header error's text).
  if (!token || !/^[\x21-\x7e]+$/.test(token)) return null;
  const version = useSettingsStore.getState().appVersion;
  return {
    url: `${base}${path}?app=${encodeURIComponent(version)}`,
    headers: { "Content-Type": "application/json", ...extraHeaders, Authorization: `Bearer ${token}` },
  };
}

/** The answer's own words for a failure: its `message`, else its `error`, else the status. */
export async function failureOf(response: Response): Promise<HostedModelError> {
  let answer: unknown = null;
  try {
    answer = await response.json();
  } catch {
    // No body, or not JSON: the status says it.
  }
  const a = (answer !== null && typeof answer === "object" ? answer : {}) as { message?: unknown; error?: unknown };
  const code = typeof a.error === "string" ? a.error : null;
  const message =
    typeof a.message === "string" && a.message !== "" ? a.message : code !== null && code !== "" ? code : `HTTP ${response.status}`;
  return new HostedModelError(message, response.status, code);
}
