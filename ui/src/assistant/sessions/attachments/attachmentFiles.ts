// An attachment's files under the application-data directory, in
// "chat-attachments/{session}/{id}/": the file written through the shell's
// file service and registered with the native side, the extraction of a
// document into text and pictures, and their removal.
import { attachmentDelete, attachmentExtract, attachmentRegister, joinPath, mkdir, writeFile } from "../../../foundation/native";
import { zeltDataDir } from "../../../foundation/shell/start/dataDir";
import { chatLog } from "../../chat/chatLog";
import type { AttachmentPayload } from "../types";

export const ATTACHMENTS_FOLDER = "chat-attachments";

export interface StoredFile {
  sizeBytes: number;
  storagePath: string;
}

/** `name` is already the safe stored name. */
export async function storeAttachmentFile(sessionId: string, id: string, name: string, bytes: Uint8Array): Promise<StoredFile> {
  const folder = await joinPath(await zeltDataDir(), ATTACHMENTS_FOLDER, sessionId, id);
  await mkdir(folder);
  await writeFile(await joinPath(folder, name), bytes);
  const answer = (await attachmentRegister(sessionId, id, name)) as { size_bytes?: unknown; storage_path?: unknown } | null;
  return { sizeBytes: Number(answer?.size_bytes) || bytes.length, storagePath: String(answer?.storage_path ?? "") };
}

export interface Extracted {
  payload: AttachmentPayload;
  markdownChars: number;
}

export async function extractAttachmentFile(sessionId: string, id: string, name: string): Promise<Extracted> {
  const answer = (await attachmentExtract(sessionId, id, name)) as {
    markdown_path?: unknown;
    markdown_chars?: unknown;
    image_filenames?: unknown;
  } | null;
  const images = Array.isArray(answer?.image_filenames) ? answer!.image_filenames.filter((n): n is string => typeof n === "string") : [];
  return {
    payload: { markdown_path: String(answer?.markdown_path ?? ""), image_filenames: images },
    markdownChars: Number(answer?.markdown_chars) || 0,
  };
}

/** Best effort: files left behind are removed at the next start once their row is gone. */
export async function deleteAttachmentFiles(sessionId: string, id: string): Promise<void> {
  try {
    await attachmentDelete(sessionId, id);
  } catch (e) {
    chatLog.warn(`the files of the attachment ${id} could not be removed`, e);
  }
}
