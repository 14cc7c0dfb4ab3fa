// The `chat_attachments` rows: one per attached file, linked to its message
// once sent, with its extraction's state and estimated size in tokens.
import { bridgeDb, nowIso } from "../../../foundation/data";
import type { AttachmentFormat, AttachmentPayload, AttachmentStatus, ChatAttachment } from "../types";

const FORMATS: readonly AttachmentFormat[] = ["image", "document", "mineru_mixed"];
const STATUSES: readonly AttachmentStatus[] = ["ready", "extracting", "failed"];

function payloadOf(text: unknown): AttachmentPayload | null {
  if (typeof text !== "string" || text === "") return null;
  try {
    const value = JSON.parse(text) as Partial<AttachmentPayload> | null;
    if (!value || typeof value.markdown_path !== "string") return null;
    const images = Array.isArray(value.image_filenames) ? value.image_filenames.filter((n): n is string => typeof n === "string") : [];
    return { markdown_path: value.markdown_path, image_filenames: images };
  } catch {
    return null;
  }
}

const SELECTED = [
  "id",
  "session_id",
  "message_id",
  "filename",
  "mime_type",
  "size_bytes",
  "storage_path",
  "processed_format",
  "extraction_status",
  "processed_payload",
  "extraction_error",
  "estimated_input_tokens",
] as const;

type Row = Record<(typeof SELECTED)[number], unknown>;

function attachmentOf(row: Row): ChatAttachment {
  const format = FORMATS.includes(row.processed_format as AttachmentFormat) ? (row.processed_format as AttachmentFormat) : "image";
  const status = STATUSES.includes(row.extraction_status as AttachmentStatus) ? (row.extraction_status as AttachmentStatus) : "ready";
  return {
    id: String(row.id),
    sessionId: String(row.session_id),
    messageId: typeof row.message_id === "string" ? row.message_id : null,
    filename: String(row.filename ?? ""),
    mimeType: String(row.mime_type ?? ""),
    sizeBytes: Number(row.size_bytes) || 0,
    storagePath: String(row.storage_path ?? ""),
    format,
    status,
    error: typeof row.extraction_error === "string" && row.extraction_error !== "" ? row.extraction_error : null,
    payload: payloadOf(row.processed_payload),
    estimatedInputTokens: Number(row.estimated_input_tokens) || 0,
  };
}

export async function insertAttachmentRow(a: ChatAttachment): Promise<void> {
  await bridgeDb
    .insertInto("chat_attachments")
    .values({
      id: a.id,
      session_id: a.sessionId,
      message_id: a.messageId,
      filename: a.filename,
      mime_type: a.mimeType,
      size_bytes: a.sizeBytes,
      storage_path: a.storagePath,
      processed_format: a.format,
      extraction_status: a.status,
      processed_payload: a.payload ? JSON.stringify(a.payload) : null,
      extraction_error: a.error,
      estimated_input_tokens: a.estimatedInputTokens,
      created_at: nowIso(),
    })
    .execute();
}

/** The outcome of an extraction: ready with its payload, or failed with its sentence. */
export async function saveExtractionOutcome(a: ChatAttachment): Promise<void> {
  await bridgeDb
    .updateTable("chat_attachments")
    .set({
      extraction_status: a.status,
      processed_payload: a.payload ? JSON.stringify(a.payload) : null,
      extraction_error: a.error,
      estimated_input_tokens: a.estimatedInputTokens,
    })
    .where("id", "=", a.id)
    .execute();
}

export async function linkAttachmentsToMessage(ids: readonly string[], messageId: string): Promise<void> {
  if (ids.length === 0) return;
  await bridgeDb.updateTable("chat_attachments").set({ message_id: messageId }).where("id", "in", [...ids]).execute();
}

export async function deleteAttachmentRow(id: string): Promise<void> {
  await bridgeDb.deleteFrom("chat_attachments").where("id", "=", id).execute();
}

/** The session's sent attachments, by the message they went with. */
export async function attachmentsByMessage(sessionId: string): Promise<Map<string, ChatAttachment[]>> {
  const rows = await bridgeDb
    .selectFrom("chat_attachments")
    .select([...SELECTED])
    .where("session_id", "=", sessionId)
    .where("message_id", "is not", null)
    .orderBy("created_at")
    .execute();
  const byMessage = new Map<string, ChatAttachment[]>();
  for (const row of rows) {
    const a = attachmentOf(row as Row);
    if (!a.messageId) continue;
    byMessage.set(a.messageId, [...(byMessage.get(a.messageId) ?? []), a]);
  }
  return byMessage;
}
