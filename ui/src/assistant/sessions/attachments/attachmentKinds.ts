// What may be attached and how it is handled: pictures as images up to
// 5 MiB, a PDF up to 32 MiB as the model's document, and a larger PDF or an
// office file up to 200 MiB extracted to text and pictures first. Sizes and
// limits are both told in MiB.
import type { AttachmentFormat } from "../types";

export const MIB = 1_048_576;
const IMAGE_MAX_MIB = 5;
const DOCUMENT_MAX_MIB = 32;
const MIXED_MAX_MIB = 200;

const IMAGE_TYPES = new Set(["image/png", "image/jpeg", "image/jpg", "image/gif", "image/webp"]);
const PDF = "application/pdf";
const OFFICE_TYPES = new Set([
  "application/vnd.openxmlformats-officedocument.presentationml.presentation",
  "application/vnd.ms-powerpoint",
  "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  "application/msword",
  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  "application/vnd.ms-excel",
]);
const OFFICE_EXTENSIONS = new Set(["pptx", "ppt", "docx", "doc", "xlsx", "xls"]);

const extensionOf = (name: string): string => {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
};

export const unsupportedText = (type: string): string =>
  `Unsupported file type (${type || "unknown"}). Supported: images (PNG/JPEG/GIF/WebP), PDFs, PPTX, DOCX, XLSX.`;

export const tooLargeText = (sizeBytes: number, limitMib: number): string =>
  `File is too large (${(sizeBytes / MIB).toFixed(1)}MB). Max for this format is ${limitMib}MB.`;

export type AttachmentKind = { format: AttachmentFormat } | { refusal: string };

/** The handling of a file by its media type (office files also by extension) and size, or the refusal. */
export function attachmentKind(type: string, name: string, sizeBytes: number): AttachmentKind {
  const mime = type.trim().toLowerCase();
  const within = (limitMib: number, format: AttachmentFormat): AttachmentKind =>
    sizeBytes <= limitMib * MIB ? { format } : { refusal: tooLargeText(sizeBytes, limitMib) };
  if (IMAGE_TYPES.has(mime)) return within(IMAGE_MAX_MIB, "image");
  if (mime === PDF) return sizeBytes <= DOCUMENT_MAX_MIB * MIB ? { format: "document" } : within(MIXED_MAX_MIB, "mineru_mixed");
  if (OFFICE_TYPES.has(mime) || OFFICE_EXTENSIONS.has(extensionOf(name))) return within(MIXED_MAX_MIB, "mineru_mixed");
  return { refusal: unsupportedText(mime) };
}

/** The media type a picture is sent with, from its extension. */
export function imageTypeOf(fileName: string): string {
  switch (extensionOf(fileName)) {
    case "jpg":
    case "jpeg":
      return "image/jpeg";
    case "gif":
      return "image/gif";
    case "webp":
      return "image/webp";
    default:
      return "image/png";
  }
}
