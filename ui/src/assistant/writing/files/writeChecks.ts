// The checks of write_workspace_file, in order, run before its card and again
// when it runs. A call that passes them is a plan: what is written where, and
// what the file holds now.
import { errorText } from "../../../foundation/native";
import type { ToolArguments, ToolContext } from "../../tools/types";
import { CALL_LIMIT_CHARS, partsFor, sizeSentence } from "../sizes";
import { hasPageTags, ZELT_DOCUMENT } from "../template/zeltDocument";
import { readExisting } from "./existingFile";
import { pathArgument, pathRefusal, rawText, textArgument } from "./fileArgs";
import { overwriteRefusal } from "./writeTexts";

export const PAGE_TAGS_REFUSAL =
  "With template zelt-document, send only the page content: no doctype, html, head or body tags. The template supplies those, the stylesheet and MathJax.";

export const draftAdvice = (chars: number): string =>
  `Send it in about ${partsFor(chars)} parts: call write_workspace_file again with only the FIRST part (stop at a clean boundary such as the end of a section) and more: true, then add each following part with append_workspace_file and the draft id it returns, one part per response, the final one with last: true. Nothing is written until that last part is approved.`;

export interface WritePlan {
  path: string;
  content: string;
  template: typeof ZELT_DOCUMENT | null;
  title: string | null;
  reason: string | null;
  more: boolean;
  /** The file's text now; null for a new file. */
  existing: string | null;
}

/** The refusals that need no read of the file. */
function refusalOfArguments(args: ToolArguments): string | null {
  const path = pathRefusal(pathArgument(args));
  if (path) return path;
  const template = textArgument(args.template);
  if (template !== "" && template !== ZELT_DOCUMENT) {
    return `Unknown template "${template}"; the only template is ${ZELT_DOCUMENT}.`;
  }
  const content = rawText(args.content);
  if (template === ZELT_DOCUMENT && hasPageTags(content)) return PAGE_TAGS_REFUSAL;
  if (content.length > CALL_LIMIT_CHARS) return `${sizeSentence(content.length)} ${draftAdvice(content.length)}`;
  return null;
}

export async function planWrite(args: ToolArguments, ctx: ToolContext): Promise<WritePlan | { refusal: string }> {
  const refusal = refusalOfArguments(args);
  if (refusal) return { refusal };
  const path = pathArgument(args);
  const reason = textArgument(args.full_rewrite_reason) || null;
  let existing: string | null;
  try {
    existing = await readExisting(path, ctx.orgId);
  } catch (e) {
    // Refused here, so the card never offers a write that cannot be shown.
    return { refusal: errorText(e) };
  }
  if (existing !== null && existing.length > CALL_LIMIT_CHARS && !reason) {
    return { refusal: overwriteRefusal(path, existing.length) };
  }
  return {
    path,
    content: rawText(args.content),
    template: textArgument(args.template) === ZELT_DOCUMENT ? ZELT_DOCUMENT : null,
    title: textArgument(args.title) || null,
    reason,
    more: args.more === true,
    existing,
  };
}

export async function checkWrite(args: ToolArguments, ctx: ToolContext): Promise<string | null> {
  const plan = await planWrite(args, ctx);
  return "refusal" in plan ? plan.refusal : null;
}
