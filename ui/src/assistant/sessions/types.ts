// The records of a stored conversation as the chat controller holds them:
// an attachment, the session's summary, an entry of the session list and the
// recap of the last session.

export type AttachmentFormat = "image" | "document" | "mineru_mixed";
export type AttachmentStatus = "ready" | "extracting" | "failed";

/** Where an extracted document's text and pictures lie, in its attachment folder. */
export interface AttachmentPayload {
  markdown_path: string;
  image_filenames: string[];
}

export interface ChatAttachment {
  id: string;
  sessionId: string;
  /** Null until the message it goes with is sent. */
  messageId: string | null;
  filename: string;
  mimeType: string;
  sizeBytes: number;
  storagePath: string;
  format: AttachmentFormat;
  status: AttachmentStatus;
  error: string | null;
  payload: AttachmentPayload | null;
  estimatedInputTokens: number;
}

/** The stored summary of a session's earlier part: the messages up to and including this id. */
export interface SessionSummary {
  upToMessageId: string;
  text: string;
}

export interface SessionListEntry {
  id: string;
  title: string | null;
  createdAt: string;
  totalCost: number;
}

export interface SessionRecap {
  sessionId: string;
  text: string;
  updatedAt: string;
}
