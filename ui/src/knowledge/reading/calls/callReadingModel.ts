// One reading call through the current model route: the organisation's guide
// for the call, images only where the route can see them, and every failure
// as an IngestError.
import { currentSpace, readingGuide } from "../../../foundation/data";
import { currentModelProvider, type ModelProvider } from "../../../model";
import { buildReadingRequest } from "./buildReadingRequest";
import { guideTextFor } from "./guideText";
import { toIngestError } from "./ingestError";
import { readingCallShape } from "./readingPrompt";
import type { ReadingAnswer, ReadingRequest } from "./readingRequest";

async function guideTextOf(request: ReadingRequest): Promise<string> {
  const space = currentSpace();
  // Without an open organisation there is no guide; a guide that cannot be read is logged by the cache.
  return space === "" ? "" : guideTextFor(await readingGuide(space), request);
}

async function withImagesTheRouteSees(provider: ModelProvider, request: ReadingRequest): Promise<ReadingRequest> {
  if (!request.images?.length) return request;
  const { vision } = await provider.capabilities();
  return vision ? request : { ...request, images: [] };
}

export async function callReadingModel(request: ReadingRequest, signal?: AbortSignal): Promise<ReadingAnswer> {
  const provider = currentModelProvider();
  try {
    readingCallShape(request);
    const guide = await guideTextOf(request);
    const sent = await withImagesTheRouteSees(provider, request);
    const answer = await provider.complete(buildReadingRequest(sent, guide), signal);
    return {
      result: answer.value,
      usage: {
        model: answer.model,
        input_tokens: answer.usage.inputTokens,
        output_tokens: answer.usage.outputTokens,
        cost_usd: answer.usage.costUsd ?? 0,
      },
    };
  } catch (failure) {
    throw toIngestError(failure, provider.kind);
  }
}
