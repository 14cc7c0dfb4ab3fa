// Every way a reading call can fail, as the one error kind the pipeline reads.
import { describe, expect, it } from "vitest";

import { HostedModelError, NOT_SET_UP_TEXT, OwnServerRefusal, StructuredOutputError, type ProviderKind } from "../../../model";
import { IngestError, toIngestError } from "./ingestError";

const httpFailure = (status: number, code?: unknown, message = "") => Object.assign(new Error(message), { status, code });

describe("toIngestError", () => {
  const passing = new IngestError("own_server", "Busy.", 502);

  it.each<[string, unknown, ProviderKind, [string, string, number]]>([
    ["an IngestError passes unchanged", passing, "own_server", ["own_server", "Busy.", 502]],
    ["the hosted route not set up", new HostedModelError(NOT_SET_UP_TEXT, 401, "not_signed_in"), "zelt_cloud", ["not_signed_in", NOT_SET_UP_TEXT, 401]],
    ["the hosted account refusing", new HostedModelError("Your session has ended.", 401, "bad_token"), "zelt_cloud", ["session_ended", "Your session has ended.", 401]],
    ["the hosted account refusing without a code", new HostedModelError("HTTP 401", 401, null), "zelt_cloud", ["session_ended", "HTTP 401", 401]],
    ...[429, 502, 503, 529].map(
      (status): [string, unknown, ProviderKind, [string, string, number]] => [
        `an own-server refusal with ${status}`,
        new OwnServerRefusal("The server is busy.", status, null),
        "own_server",
        ["own_server", "The server is busy.", 502],
      ],
    ),
    ...[400, 404, 413, 422, 500].map(
      (status): [string, unknown, ProviderKind, [string, string, number]] => [
        `an own-server refusal with ${status}`,
        new OwnServerRefusal("Refused.", status, status === 413 ? "context_full" : null),
        "own_server",
        ["own_server", "Refused.", 400],
      ],
    ),
    ["output that does not fit", new StructuredOutputError("The model's output did not match the schema after 2 attempts: x", ["x"], { inputTokens: 1, outputTokens: 1 }), "own_server", ["own_server_output", "The model's output did not match the schema after 2 attempts: x", 400]],
    ["a hosted refusal keeps its code and status", new HostedModelError("Reading needs a team plan.", 403, "plan_required"), "zelt_cloud", ["plan_required", "Reading needs a team plan.", 403]],
    ["a status without a code", new HostedModelError("HTTP 500", 500, null), "zelt_cloud", ["http_500", "HTTP 500", 500]],
    ["a status without a message", httpFailure(429), "zelt_cloud", ["http_429", "Ingest failed (429)", 429]],
    ["a status and a code that is not text", httpFailure(503, 7, "Down."), "own_server", ["http_503", "Down.", 503]],
    [
      "a network failure on the own route",
      new Error("The connection to your own model failed."),
      "own_server",
      ["network", "Could not read with your own model (The connection to your own model failed.). Check the connection in Settings, under AI, and retry.", 0],
    ],
    [
      "a network failure on the hosted route",
      new TypeError("fetch failed"),
      "zelt_cloud",
      ["network", "Could not reach the reading service (connection dropped mid-read). Retry with a smaller page range. [fetch failed]", 0],
    ],
    ["a status of 0 is no HTTP status", httpFailure(0, "x", "gone"), "own_server", ["network", "Could not read with your own model (gone). Check the connection in Settings, under AI, and retry.", 0]],
    ["a thrown text", "cancelled", "own_server", ["network", "Could not read with your own model (cancelled). Check the connection in Settings, under AI, and retry.", 0]],
  ])("%s", (_, failure, route, [code, message, status]) => {
    const e = toIngestError(failure, route);
    expect(e).toBeInstanceOf(IngestError);
    expect([e.code, e.message, e.status]).toEqual([code, message, status]);
  });

  it("passes the very same error on", () => {
    expect(toIngestError(passing, "zelt_cloud")).toBe(passing);
  });
});
