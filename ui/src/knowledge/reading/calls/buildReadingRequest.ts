// A reading request as the structured request every model route takes: one
// user message (each image followed by its page note, then the pages or the
// payload), the forced "emit" tool and the mode's answer limit.
import { profileOf, type ContentBlock, type StructuredRequest } from "../../../model";
import { withGuide } from "./guideText";
import { readingCallShape } from "./readingPrompt";
import type { ReadingRequest } from "./readingRequest";

export const EMIT_TOOL_NAME = "emit";
export const EMIT_TOOL_DESCRIPTION = "Emit the structured extraction result.";

export function buildReadingRequest(request: ReadingRequest, guideText?: string | null): StructuredRequest {
  const shape = readingCallShape(request);
  const images = request.images ?? [];
  const content: ContentBlock[] = [];
  for (const image of images) {
    content.push(
      { type: "image", source: { type: "base64", media_type: image.media_type ?? "image/png", data: image.png_base64 } },
      { type: "text", text: `(the image above is page ${image.n})` },
    );
  }
  content.push({ type: "text", text: shape.user(request) });
  return {
    purpose: shape.purpose,
    class: profileOf(shape.purpose).class,
    system: withGuide(shape.system(request), guideText),
    messages: [{ role: "user", content }],
    tool: { name: EMIT_TOOL_NAME, description: EMIT_TOOL_DESCRIPTION, schema: shape.schema },
    maxTokens: shape.maxTokens,
    pages: Math.max(1, (request.units?.length ?? 0) + images.length),
    ...(request.document_id !== undefined ? { documentId: request.document_id } : {}),
  };
}
