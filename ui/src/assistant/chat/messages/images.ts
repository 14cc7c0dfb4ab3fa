// The images inside tool results that a request carries: the newest 16, and
// no more than 2,500,000 characters of their data; each older one becomes a
// line of text. The size of a message list counts an image as 6,400.
import type { ContentBlock, ImageBlock, ModelMessage } from "../../../model";

export const MAX_IMAGES = 16;
export const MAX_IMAGE_CHARS = 2_500_000;
export const IMAGE_SIZE_COUNTED = 6400;
export const FIGURE_SENT_EARLIER = "[a figure shown to the user earlier in this turn; not sent again]";

const isImage = (b: unknown): b is ImageBlock => (b as { type?: unknown })?.type === "image";
const dataLength = (b: ImageBlock) => (b.source.type === "base64" ? b.source.data.length : 0);

function toolResultContents(messages: readonly ModelMessage[]): unknown[][] {
  const contents: unknown[][] = [];
  for (const m of messages) {
    if (typeof m.content === "string") continue;
    for (const b of m.content) {
      const content = (b as { type: string; content?: unknown }).type === "tool_result" ? (b as { content?: unknown }).content : null;
      if (Array.isArray(content)) contents.push(content);
    }
  }
  return contents;
}

/** Keeps the newest images within the limits; answers how many became text. */
export function trimImages(messages: readonly ModelMessage[]): number {
  let images = 0;
  let chars = 0;
  let dropped = 0;
  const contents = toolResultContents(messages);
  for (let c = contents.length - 1; c >= 0; c--) {
    const content = contents[c];
    for (let i = content.length - 1; i >= 0; i--) {
      const block = content[i];
      if (!isImage(block)) continue;
      const size = dataLength(block);
      if (images < MAX_IMAGES && chars + size <= MAX_IMAGE_CHARS) {
        images++;
        chars += size;
      } else {
        content[i] = { type: "text", text: FIGURE_SENT_EARLIER } satisfies ContentBlock;
        dropped++;
      }
    }
  }
  return dropped;
}

/** The length of the list's JSON, each inline image counted as 6,400. */
export function messagesSize(messages: readonly ModelMessage[]): number {
  let imageData = 0;
  let imageCount = 0;
  const text = JSON.stringify(messages, (_key, value) => {
    if (isImage(value) && value.source.type === "base64") {
      imageData += value.source.data.length;
      imageCount++;
    }
    return value;
  });
  return text.length - imageData + imageCount * IMAGE_SIZE_COUNTED;
}
