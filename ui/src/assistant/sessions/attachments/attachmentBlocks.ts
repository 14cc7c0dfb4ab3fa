// What the model is given for an attachment, before the user's text: a
// picture as an image, a PDF as a document, an extracted document as its
// text followed by at most 100 of its pictures.
import { attachmentReadBase64, attachmentReadRelative, base64ToBytes } from "../../../foundation/native";
import type { ContentBlock } from "../../../model";
import type { TurnAttachment } from "../../chat/turnTypes";
import type { ChatAttachment } from "../types";
import { imageTypeOf } from "./attachmentKinds";

export const MAX_EXTRACTED_IMAGES = 100;
const EXTRACTED_TEXT = "extracted.md";

const base64Of = (answer: unknown): string => String((answer as { data_base64?: unknown } | null)?.data_base64 ?? "");

const imageBlock = (mediaType: string, data: string): ContentBlock => ({
  type: "image",
  source: { type: "base64", media_type: mediaType === "image/jpg" ? "image/jpeg" : mediaType, data },
});

export async function attachmentBlocks(a: ChatAttachment): Promise<ContentBlock[]> {
  const label: ContentBlock = { type: "text", text: `[Attachment: ${a.filename}]` };
  if (a.format === "image") {
    return [label, imageBlock(a.mimeType, base64Of(await attachmentReadBase64(a.sessionId, a.id, a.filename)))];
  }
  if (a.format === "document") {
    const data = base64Of(await attachmentReadBase64(a.sessionId, a.id, a.filename));
    return [{ type: "document", title: a.filename, source: { type: "base64", media_type: "application/pdf", data } }];
  }
  if (!a.payload) return [{ type: "text", text: `[attachment ${a.filename}: extraction missing]` }];
  const markdown = new TextDecoder().decode(base64ToBytes(base64Of(await attachmentReadRelative(a.sessionId, a.id, EXTRACTED_TEXT))));
  const blocks: ContentBlock[] = [{ type: "text", text: `[Attachment: ${a.filename}]\n\n${markdown}` }];
  for (const name of a.payload.image_filenames.slice(0, MAX_EXTRACTED_IMAGES)) {
    const data = base64Of(await attachmentReadRelative(a.sessionId, a.id, `images/${name}`));
    blocks.push(imageBlock(imageTypeOf(name), data));
  }
  return blocks;
}

/** The attachment as a turn reads it. */
export const turnAttachmentOf = (a: ChatAttachment): TurnAttachment => ({ name: a.filename, blocks: () => attachmentBlocks(a) });
