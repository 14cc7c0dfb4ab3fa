// Attaching files one after another: a slide deck or large PDF that must be
// extracted first is asked about above 50 MB, then each file's estimated
// share of the conversation's context is weighed: asked about from 80 %,
// warned about from 50 %. Files the chat refuses go to it all the same, so
// it says why.
import { attachmentKind, estimatedAttachmentTokens, MIB, type AttachedFile } from "../../../../assistant/sessions";
import { CONTEXT_QUESTION, LONG_EXTRACTION_QUESTION, SLOW_WARNING } from "../../chatTexts";

export const LONG_EXTRACTION_BYTES = 50 * MIB;
export const ASK_AT = 0.8;
export const WARN_AT = 0.5;

export interface AttachSteps {
  ask: (question: string) => Promise<boolean>;
  warn: (text: string) => void;
  attach: (file: AttachedFile) => Promise<unknown>;
  /** Tokens the conversation and the pending attachments hold now. */
  usedTokens: number;
  contextWindow: number;
}

export async function attachFiles(files: readonly AttachedFile[], steps: AttachSteps): Promise<void> {
  let used = steps.usedTokens;
  for (const file of files) {
    const kind = attachmentKind(file.type, file.name, file.size);
    if ("refusal" in kind) {
      await steps.attach(file);
      continue;
    }
    if (kind.format === "mineru_mixed" && file.size > LONG_EXTRACTION_BYTES && !(await steps.ask(LONG_EXTRACTION_QUESTION))) continue;
    const tokens = estimatedAttachmentTokens(kind.format, file.size);
    const share = steps.contextWindow > 0 ? (used + tokens) / steps.contextWindow : 1;
    if (share >= ASK_AT) {
      if (!(await steps.ask(CONTEXT_QUESTION))) continue;
    } else if (share >= WARN_AT) steps.warn(SLOW_WARNING);
    await steps.attach(file);
    used += tokens;
  }
}
