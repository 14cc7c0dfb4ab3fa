// Attaching files to the next message: checked by kind and size, written
// under the session's attachment folder and registered, a document extracted
// in the background; removed again with their files and rows.
import { newId } from "../../../foundation/data";
import { errorText } from "../../../foundation/native";
import { zeltDataDir } from "../../../foundation/shell/start/dataDir";
import { chatLog } from "../../chat/chatLog";
import { SIGN_IN_FIRST } from "../../tools";
import { deleteAttachmentFiles, extractAttachmentFile, storeAttachmentFile } from "../attachments/attachmentFiles";
import { attachmentKind } from "../attachments/attachmentKinds";
import { attachmentFileName, INVALID_FILENAME } from "../attachments/attachmentName";
import { deleteAttachmentRow, insertAttachmentRow, saveExtractionOutcome } from "../attachments/attachmentRows";
import { estimatedAttachmentTokens, extractedAttachmentTokens } from "../attachments/attachmentTokens";
import { extractionErrorText } from "../attachments/extractionError";
import type { ChatAttachment } from "../types";
import type { ChatController } from "./ChatController";

/** What the composer hands over: a file of the page (`File`) or anything with the same four members. */
export interface AttachedFile {
  name: string;
  type: string;
  size: number;
  arrayBuffer(): Promise<ArrayBuffer>;
}

const withPending = (c: ChatController, sessionId: string, change: (list: ChatAttachment[]) => ChatAttachment[]) =>
  c.setIfCurrent(sessionId, (s) => ({ pendingAttachments: change(s.pendingAttachments) }));

export async function attachFile(c: ChatController, file: AttachedFile): Promise<ChatAttachment | null> {
  const kind = attachmentKind(file.type, file.name, file.size);
  if ("refusal" in kind) {
    c.set({ error: kind.refusal });
    return null;
  }
  const filename = attachmentFileName(file.name);
  if (filename === null) {
    c.set({ error: INVALID_FILENAME });
    return null;
  }
  if (!c.who().userId || !c.who().spaceId) {
    c.set({ error: SIGN_IN_FIRST });
    return null;
  }
  const sessionId = c.getState().currentSessionId;
  const id = newId();
  c.set((s) => ({ attaching: s.attaching + 1, error: null }));
  let written = false;
  try {
    await c.ensureSessionRow(sessionId, null);
    c.remember(sessionId);
    const stored = await storeAttachmentFile(sessionId, id, filename, new Uint8Array(await file.arrayBuffer()));
    written = true;
    const attachment: ChatAttachment = {
      id,
      sessionId,
      messageId: null,
      filename,
      mimeType: file.type || "application/octet-stream",
      sizeBytes: stored.sizeBytes,
      storagePath: stored.storagePath,
      format: kind.format,
      status: kind.format === "mineru_mixed" ? "extracting" : "ready",
      error: null,
      payload: null,
      estimatedInputTokens: estimatedAttachmentTokens(kind.format, stored.sizeBytes),
    };
    await insertAttachmentRow(attachment);
    withPending(c, sessionId, (list) => [...list, attachment]);
    if (attachment.status === "extracting") void extract(c, attachment);
    return attachment;
  } catch (e) {
    if (written) await deleteAttachmentFiles(sessionId, id);
    c.set({ error: errorText(e) });
    return null;
  } finally {
    c.set((s) => ({ attaching: s.attaching - 1 }));
  }
}

async function extract(c: ChatController, a: ChatAttachment): Promise<void> {
  let outcome: ChatAttachment;
  try {
    const { payload, markdownChars } = await extractAttachmentFile(a.sessionId, a.id, a.filename);
    outcome = { ...a, status: "ready", payload, error: null, estimatedInputTokens: extractedAttachmentTokens(markdownChars, payload.image_filenames.length) };
  } catch (e) {
    const dataDir = await zeltDataDir().catch(() => null);
    outcome = { ...a, status: "failed", error: extractionErrorText(errorText(e), dataDir) };
  }
  await saveExtractionOutcome(outcome).catch((e) => chatLog.warn(`the extraction of ${a.id} could not be stored`, e));
  withPending(c, a.sessionId, (list) => list.map((p) => (p.id === a.id ? outcome : p)));
}

/** Files and row removed, best effort. */
export async function discardAttachment(a: Pick<ChatAttachment, "id" | "sessionId">): Promise<void> {
  await deleteAttachmentFiles(a.sessionId, a.id);
  await deleteAttachmentRow(a.id).catch((e) => chatLog.warn(`the attachment ${a.id} could not be removed`, e));
}

export async function removeAttachment(c: ChatController, id: string): Promise<void> {
  const { pendingAttachments, currentSessionId } = c.getState();
  const attachment = pendingAttachments.find((a) => a.id === id);
  if (!attachment) return;
  withPending(c, currentSessionId, (list) => list.filter((a) => a.id !== id));
  await discardAttachment(attachment);
}

/** A new chat starts without the attachments the old one had waiting. */
export async function discardPendingAttachments(c: ChatController): Promise<void> {
  const pending = c.getState().pendingAttachments;
  c.set({ pendingAttachments: [] });
  await Promise.all(pending.map(discardAttachment));
}
