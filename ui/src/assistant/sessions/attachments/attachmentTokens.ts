// How much of the model's context an attachment will take, estimated before
// it is sent: the chat panel warns with it, and an extracted document's
// estimate is replaced by one from its text and pictures.
import type { AttachmentFormat } from "../types";

const IMAGE_TOKENS = 1500;
const PDF_BYTES_PER_UNIT = 122_880;
const MIXED_BYTES_PER_UNIT = 81_920;
const MIXED_TOKENS_PER_UNIT = 2300;

const units = (sizeBytes: number, perUnit: number): number => Math.max(1, Math.ceil(sizeBytes / perUnit));

export function estimatedAttachmentTokens(format: AttachmentFormat, sizeBytes: number): number {
  if (format === "image") return IMAGE_TOKENS;
  if (format === "document") return units(sizeBytes, PDF_BYTES_PER_UNIT) * IMAGE_TOKENS;
  return units(sizeBytes, MIXED_BYTES_PER_UNIT) * MIXED_TOKENS_PER_UNIT;
}

/** An extracted document: its text at four characters a token, and each picture as an image. */
export const extractedAttachmentTokens = (markdownChars: number, images: number): number =>
  Math.ceil(Math.max(0, markdownChars) / 4) + IMAGE_TOKENS * Math.max(0, images);
