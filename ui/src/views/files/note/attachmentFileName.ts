// The file name a picture inserted into a note gets in the note's
// ".attachments" folder: the picked name made safe and short, with a time
// suffix so that two pictures of the same name do not overwrite each other.

export const ATTACHMENTS_FOLDER = ".attachments";

const STEM_LIMIT = 60;

export function attachmentFileName(picked: string, now: number = Date.now()): string {
  const dot = picked.lastIndexOf(".");
  const hasExtension = dot > 0;
  const extension = hasExtension ? picked.slice(dot + 1).toLowerCase().replace(/[^a-z0-9]/g, "") : "";
  const cleaned = (hasExtension ? picked.slice(0, dot) : picked)
    .normalize("NFKC")
    .replace(/[^\p{L}\p{N}._-]+/gu, "-")
    .replace(/-+/g, "-")
    .replace(/^[-.]+|[-.]+$/g, "");
  const stem = Array.from(cleaned).slice(0, STEM_LIMIT).join("") || "image";
  const suffix = now.toString(36).slice(-5);
  return `${stem}-${suffix}${extension ? `.${extension}` : ""}`;
}

/** The folder a note's pictures go into: beside the note. */
export function attachmentsFolderOf(notePath: string): string {
  const cut = notePath.lastIndexOf("/");
  return cut < 0 ? ATTACHMENTS_FOLDER : `${notePath.slice(0, cut)}/${ATTACHMENTS_FOLDER}`;
}
