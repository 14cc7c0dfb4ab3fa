// The session's title, asked of the model after its first exchange: three to
// six words naming the machine part, error or task. A failure leaves the
// provisional title.
import { completeText, modelProviderFor, type ProviderKind } from "../../../model";
import { cut } from "../../../knowledge/text";
import { chatLog } from "../../chat/chatLog";
import { setSessionTitle } from "../store/sessionRows";

export const TITLE_SYSTEM =
  "Write a title of three to six words for this hardware-troubleshooting conversation. Name the specific machine part, error, or task discussed. Output ONLY the title: no quotes, no trailing punctuation.";
const QUESTION_MAX = 500;
const ANSWER_MAX = 700;
const TITLE_MAX = 60;
const HOSTED_TOKENS = 24;
const OWN_TOKENS = 512;

export const titleRequestText = (question: string, answer: string): string =>
  `User: ${cut(question, QUESTION_MAX)}\n\nAssistant: ${cut(answer, ANSWER_MAX)}`;

/** The answer's first line without leading quotes and trailing quotes or full stops, cut to 60. */
export function cleanTitle(answer: string): string {
  const line = (answer.trim().split(/\r?\n/)[0] ?? "").trim();
  return cut(line.replace(/^["'“”‘’]+/, "").replace(/["'“”‘’.]+$/, "").trim(), TITLE_MAX).trim();
}

/** Stores the model's title and answers it; null when none came (the provisional title stays). */
export async function generateSessionTitle(
  sessionId: string,
  question: string,
  answer: string,
  route: ProviderKind,
): Promise<string | null> {
  try {
    const text = await completeText(modelProviderFor(route), {
      purpose: "title",
      system: TITLE_SYSTEM,
      user: titleRequestText(question, answer),
      maxTokens: route === "own_server" ? OWN_TOKENS : HOSTED_TOKENS,
    });
    const title = cleanTitle(text);
    if (title === "") return null;
    await setSessionTitle(sessionId, title);
    return title;
  } catch (e) {
    chatLog.warn("the session title could not be made", e);
    return null;
  }
}
