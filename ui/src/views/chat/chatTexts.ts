// The chat panel's own sentences; those of the conversation behind it (its
// refusals and failures) come from the chat controller.

export const PANEL_TITLE = "Zelt Agent";
export const CHAT_HISTORY = "Chat history";
export const NEW_CHAT = "New chat";
export const CLOSE_PANEL = "Close chat panel";
/** The tool calls made in this chat. */
export const actionsText = (n: number): string => `${n} ${n === 1 ? "action" : "actions"}`;

export const PREVIOUS_SESSIONS = "Previous Sessions";
export const NO_PREVIOUS_SESSIONS = "No previous sessions";
export const UNTITLED_SESSION = "Untitled session";
export const RENAME = "Rename";
export const SESSION_TITLE = "Session title";
export const DELETE = "Delete";
export const DELETE_SESSION = "Delete session";
export const deleteSessionQuestion = (title: string): string => `Delete "${title}"? Messages and attachments will be removed.`;

export const recapText = (text: string, age: string): string => `Previous session: ${text} · ${age}`;
export const OPEN_PREVIOUS_SESSION = "Open the previous session";
export const DISMISS = "Dismiss";

export const EMPTY_CHAT = "Ask about a machine, an error code, or a document";
export const THINKING = "Thinking…";

export const EDIT_MESSAGE = "Edit message";
export const WAIT_FOR_RESPONSE = "Wait for the current response to finish";
export const EDIT_REPLACES = "Saving will replace later messages";
export const CANCEL = "Cancel";
export const SAVE_AND_RERUN = "Save & rerun";
export const NOT_ANSWERED = "Not answered.";
export const RETRY = "Retry";
export const OPEN_AI_SETTINGS = "Open AI settings";
/** Beside an earlier question that was not answered: Retry asks only the last one again. */
export const EDIT_TO_ASK_AGAIN = "Edit it to ask it again.";
export const REASONING = "Reasoning";
export const CONDENSED = "Earlier messages condensed";
export const JUMP_TO_LATEST = "Jump to latest";

export const PLACEHOLDER = "Ask a question...";
export const BUSY_PLACEHOLDER = "Generating…";
export const MENTION_HINT = "@ to tag files, knowledge, or cases";
export const ATTACH = "Attach images or PDFs";
export const SEND = "Send (Enter)";
export const WAIT_FOR_ATTACHMENT_TIP = "Wait for the attachment to finish processing";
export const STOP_GENERATING = "Stop generating";
export const EXTRACTING_NOTE = "Extracting attachment — this can take a couple of minutes for large documents.";
export const SEARCHING = "Searching...";
export const removeText = (name: string): string => `Remove ${name}`;

export const LONG_EXTRACTION_QUESTION =
  "Large attachment — extraction may take several minutes (and will time out after 10). Continue?";
export const CONTEXT_QUESTION =
  "This attachment is very large and would fill most of the conversation context. The AI may have to condense earlier messages to fit. Continue?";
export const SLOW_WARNING = "Large attachment — may slow responses.";
export const CONTINUE = "Continue";
export const EXTRACTING = "Extracting…";
export const FAILED = "Failed";

export const OWN_MODEL = "Your own model";
export const RESPONSE_DEPTH = "Response depth";
