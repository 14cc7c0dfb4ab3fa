// What the model is told of a call: the card it waits on, the answer's data
// without what only the chat reads, or the error, cut to the route's cap,
// with up to 4 PNG figures after it.
import type { ContentBlock } from "../../../model";
import type { ToolResult } from "../../tools/types";

export const HOSTED_TOOL_TEXT_CAP = 40_000;
const OWN_CAP_SHARE = 0.4;
const OWN_CAP_MIN = 4_000;
const OWN_CAP_MAX = 40_000;
const IMAGES_PER_RESULT = 4;

export const AWAITING_CONFIRMATION = "Awaiting user confirmation for:";

/** The cap on the own server: 40 % of its prompt budget, within 4,000 to 40,000 characters. */
export const ownToolTextCap = (promptBudget: number): number =>
  Math.min(OWN_CAP_MAX, Math.max(OWN_CAP_MIN, Math.floor(promptBudget * OWN_CAP_SHARE)));

const cutNote = (cut: number) =>
  `\n[... cut: ${cut} more characters. Ask for less: a narrower range, a smaller limit, or the next page.]`;

export function cappedText(text: string, cap: number): string {
  return text.length <= cap ? text : text.slice(0, cap) + cutNote(text.length - cap);
}

function dataText(data: unknown): string {
  if (data !== null && typeof data === "object" && !Array.isArray(data)) {
    const { artifacts: _a, api_digest: _d, images: _i, ...rest } = data as Record<string, unknown>;
    return JSON.stringify(rest);
  }
  return JSON.stringify(data ?? null);
}

function figuresOf(result: ToolResult): ContentBlock[] {
  const images = (result.data as { images?: unknown } | undefined)?.images;
  if (!result.success || !Array.isArray(images)) return [];
  return images
    .filter((i): i is { media_type: string; data: string } => i?.media_type === "image/png" && typeof i.data === "string")
    .slice(0, IMAGES_PER_RESULT)
    .map((i) => ({ type: "image", source: { type: "base64", media_type: "image/png", data: i.data } }));
}

export interface ModelToolResultBlock {
  type: "tool_result";
  tool_use_id: string;
  content: ContentBlock[];
  is_error?: boolean;
}

export function modelToolResult(toolUseId: string, result: ToolResult, cap: number): ModelToolResultBlock {
  const text = result.confirmation
    ? `${AWAITING_CONFIRMATION} ${JSON.stringify(result.confirmation)}`
    : result.success
      ? dataText(result.data)
      : `Error: ${result.error ?? "the tool failed"}`;
  return {
    type: "tool_result",
    tool_use_id: toolUseId,
    content: [{ type: "text", text: cappedText(text, cap) }, ...figuresOf(result)],
    ...(result.success ? {} : { is_error: true }),
  };
}
