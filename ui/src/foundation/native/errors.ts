// Failures arrive as plain text (the native error's display text, or the
// shell's own refusal). These turn them into what the user reads and let
// callers recognise the few that change what a view does.

/** A string unchanged; an object's `message`; anything else "Something went wrong". */
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error !== null && typeof error === "object" && "message" in error) {
    const message = (error as { message: unknown }).message;
    if (typeof message === "string") return message;
    if (message !== undefined && message !== null) return String(message);
  }
  return "Something went wrong";
}

const CREDENTIAL_PHRASES = [
  "rejected the stored sign-in",
  "authentication failed",
  "credentials were rejected",
  "refused the credentials",
  "needs your sign-in",
  "no token is stored",
];

/** The stored git-host sign-in no longer works: offer a new sign-in. */
export function isCredentialError(error: unknown): boolean {
  const text = errorText(error).toLowerCase();
  return CREDENTIAL_PHRASES.some((p) => text.includes(p));
}

/** A calculation that the user stopped (a rejection of `python_run`). */
export function isStoppedByUser(error: unknown): boolean {
  return errorText(error).includes("pressed Stop");
}

/** An input file over the limit (a rejection of `ws_read_binary`); the megabytes when named. */
export function tooLargeMegabytes(error: unknown): number | null {
  const m = /too large: (\d+(?:\.\d+)?) MB/.exec(errorText(error));
  return m ? Number(m[1]) : null;
}

export function isTooLarge(error: unknown): boolean {
  return errorText(error).includes("too large");
}

/** The file is not text (a rejection of `ws_read`). */
export function isNotText(error: unknown): boolean {
  const text = errorText(error).toLowerCase();
  return ["utf-8", "utf8", "invalid", "binary"].some((p) => text.includes(p));
}

/** The workspace file does not exist (a rejection of `ws_read`, which arrives after the kind's "Not found: "). */
export function isNotFound(error: unknown): boolean {
  return /^(Not found: )?File not found/.test(errorText(error));
}

/** The invitation was already used (a rejection of `git_sync_github_accept_invitation`). */
export function isInvitationClosed(error: unknown): boolean {
  return errorText(error).toLowerCase().includes("no longer open");
}

/** The stored GitLab token lacks the "api" scope. */
export function needsApiScope(error: unknown): boolean {
  return errorText(error).toLowerCase().includes("needs a token with the api scope");
}
