// How a reading call fails: one error kind whose status the reading pipeline's
// retry rules read (429 stops, 0, 502 and 529 are tried again, 401 needs the
// user), whichever route and layer the failure came from.
import { HostedModelError, OwnServerRefusal, StructuredOutputError, type ProviderKind } from "../../../model";

export class IngestError extends Error {
  constructor(
    readonly code: string,
    message: string,
    readonly status: number,
  ) {
    super(message);
    this.name = "IngestError";
  }
}

/** Statuses of a busy or failing own server: worth the pipeline's retry. */
const PASSING_REFUSALS = new Set([429, 502, 503, 529]);

const messageOf = (failure: unknown): string => (failure instanceof Error ? failure.message : String(failure));

function httpStatusOf(failure: unknown): number | null {
  const status = (failure as { status?: unknown } | null)?.status;
  return typeof status === "number" && Number.isFinite(status) && status > 0 ? status : null;
}

export function toIngestError(failure: unknown, route: ProviderKind): IngestError {
  if (failure instanceof IngestError) return failure;
  if (failure instanceof HostedModelError && failure.status === 401) {
    return new IngestError(failure.code === "not_signed_in" ? "not_signed_in" : "session_ended", failure.message, 401);
  }
  if (failure instanceof OwnServerRefusal) {
    return new IngestError("own_server", failure.message, PASSING_REFUSALS.has(failure.status) ? 502 : 400);
  }
  if (failure instanceof StructuredOutputError) return new IngestError("own_server_output", failure.message, 400);
  const status = httpStatusOf(failure);
  if (status !== null) {
    const code = (failure as { code?: unknown }).code;
    const message = failure instanceof Error && failure.message !== "" ? failure.message : `Ingest failed (${status})`;
    return new IngestError(typeof code === "string" && code !== "" ? code : `http_${status}`, message, status);
  }
  const message = messageOf(failure);
  return new IngestError(
    "network",
    route === "own_server"
      ? `Could not read with your own model (${message}). Check the connection in Settings, under AI, and retry.`
      : `Could not reach the reading service (connection dropped mid-read). Retry with a smaller page range. [${message}]`,
    0,
  );
}
