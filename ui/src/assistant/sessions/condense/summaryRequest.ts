// What the model is asked when a session is shortened: the messages to fold
// into one paragraph, each with the digests of its tool results, merged with
// the summary of the even earlier part when there is one.
import type { ChatMessage } from "../../chat/turnTypes";
import { digestToolResult } from "../../tools";
import type { ToolResult } from "../../tools/types";

export const CONDENSE_SYSTEM =
  "You are condensing the earlier portion of a chat between an engineer and a semiconductor-equipment AI assistant into a one-paragraph summary. Preserve all KEY DECISIONS, file paths, issue IDs, equipment names, and any concrete numeric values or specifications mentioned. Drop conversational filler. Be terse and factual. No preamble: return only the summary paragraph.";
const DIGEST_MAX = 600;

const cut600 = (text: string): string => (text.length <= DIGEST_MAX ? text : `${text.slice(0, DIGEST_MAX - 1)}…`);

function resultText(result: ToolResult): string {
  if (!result.success) return `error: ${result.error || "unknown error"}`;
  const digest = (result.data as { api_digest?: unknown } | undefined)?.api_digest;
  return typeof digest === "string" ? digest : digestToolResult(result.toolName, result.data);
}

/** "[role] content", and on a second line the results' digests or errors, each cut to 600. */
export function summaryMessageText(message: Pick<ChatMessage, "role" | "content" | "toolResults">): string {
  const head = `[${message.role}] ${message.content}`;
  const results = message.toolResults ?? [];
  if (results.length === 0) return head;
  return `${head}\nresults: ${results.map((r) => cut600(resultText(r))).join(" | ")}`;
}

export function summaryUserText(messages: readonly Pick<ChatMessage, "role" | "content" | "toolResults">[], prior: string | null): string {
  const written = messages.map(summaryMessageText).join("\n\n");
  if (prior === null || prior.trim() === "") return `Messages to summarize:\n\n${written}\n\nReturn the summary paragraph.`;
  return `Prior summary of even-earlier messages:\n${prior}\n\nNew messages to merge:\n\n${written}\n\nReturn a single updated summary paragraph covering everything above.`;
}
