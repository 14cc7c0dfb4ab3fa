// Stored conversations behind the chat panel: `useChat` and the records,
// texts and rules the panel shows or applies before it calls the hook.
export { useChat, type UseChat } from "./useChat";
export type { AttachedFile } from "./controller/attachmentOps";
export { attachmentsOf } from "./attachments/attachmentsOf";
export type { ChatAttachment, AttachmentFormat, AttachmentStatus, SessionListEntry, SessionRecap, SessionSummary } from "./types";
export { attachmentKind, MIB } from "./attachments/attachmentKinds";
export { estimatedAttachmentTokens } from "./attachments/attachmentTokens";
export { saveMessageToDB, updateMessageInDB } from "./store/messageRows";
export { provisionalTitle } from "./titles/provisionalTitle";
export { WAIT_FOR_ATTACHMENT } from "./controller/chatTexts";
