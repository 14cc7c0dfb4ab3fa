// The checks of append_workspace_file, in order, for a draft's part (with a
// draft id) and for a plain append to an existing file (without one). They run
// before its card and again when it runs.
import { errorText } from "../../../foundation/native";
import type { ToolArguments, ToolContext } from "../../tools/types";
import { openDraft, openDraftWithId, type Draft } from "../drafts/draftStore";
import { CALL_LIMIT_CHARS, DRAFT_LIMIT_CHARS, DRAFT_LIMIT_KB, PART_PLAN_KB, partsFor, sizeSentence } from "../sizes";
import { readExisting } from "./existingFile";
import { draftKeyOf, pathArgument, pathRefusal, rawText, textArgument } from "./fileArgs";
import { overwriteRefusal } from "./writeTexts";

export const noOpenDraft = (id: string, path: string): string =>
  `There is no open draft ${id} of "${path}": it was written, replaced, cancelled or expired, or the app restarted (drafts are kept in memory). Nothing was written by this call. If the file was written earlier, change it with edit_workspace_file, or add to its end with append_workspace_file without draft; otherwise start again with write_workspace_file and more: true.`;

export const REASON_WITH_FIRST_PART =
  "For a drafted file the reason goes with the first part: start the draft again with write_workspace_file, more: true and full_rewrite_reason.";

export const LAST_NEEDS_DRAFT =
  "last: true ends a drafted file and needs its draft id (draft). To add to an existing file, leave last out.";

const partsText = (n: number) => `${n} ${n === 1 ? "part" : "parts"}`;

export interface AppendTarget {
  path: string;
  content: string;
  draftId: string;
  last: boolean;
}

export const appendTarget = (args: ToolArguments): AppendTarget => ({
  path: pathArgument(args),
  content: rawText(args.content),
  draftId: textArgument(args.draft),
  last: args.last === true,
});

/** The size refusals of a draft's part. */
export function draftPartSizeRefusal(draft: Draft, path: string, content: string): string | null {
  if (content.length > CALL_LIMIT_CHARS) {
    return `${sizeSentence(content.length)} Split this part into about ${partsFor(content.length)} smaller parts, one per response, each with the same draft id.`;
  }
  if (draft.body.length + content.length > DRAFT_LIMIT_CHARS) {
    return `The draft of "${path}" would pass ${DRAFT_LIMIT_KB} KB. Write a shorter file, or split it into several files.`;
  }
  return null;
}

/** The overwrite rule for a draft's whole file: an existing file above 24 KB needs the draft's reason. */
export function draftOverwriteRefusal(draft: Draft, path: string, existing: string | null): string | null {
  if (existing === null || existing.length <= CALL_LIMIT_CHARS || draft.fullRewriteReason) return null;
  return `${overwriteRefusal(path, existing.length)} ${REASON_WITH_FIRST_PART}`;
}

async function draftRefusal(target: AppendTarget, ctx: ToolContext): Promise<string | null> {
  const { path, content, draftId, last } = target;
  const draft = openDraftWithId(draftKeyOf(ctx, path), draftId);
  if (!draft) return noOpenDraft(draftId, path);
  if (content === "" && !last) return "content is required: only the last part may be empty (it then writes the draft as it stands).";
  const size = draftPartSizeRefusal(draft, path, content);
  if (size) return size;
  if (last) return draftOverwriteRefusal(draft, path, await readExisting(path, ctx.orgId));
  return null;
}

async function plainRefusal(target: AppendTarget, ctx: ToolContext): Promise<string | null> {
  const { path, content, last } = target;
  if (last) return LAST_NEEDS_DRAFT;
  if (content === "") return "content is required and cannot be empty";
  if (content.length > CALL_LIMIT_CHARS) {
    return `${sizeSentence(content.length)} Split it into about ${partsFor(content.length)} smaller append_workspace_file calls, one per response.`;
  }
  const open = openDraft(draftKeyOf(ctx, path));
  if (open) {
    return `A draft of "${path}" is open (${open.id}, ${partsText(open.parts)}): continue it with draft: "${open.id}", or start over with write_workspace_file and more: true.`;
  }
  if ((await readExisting(path, ctx.orgId)) === null) {
    return `"${path}" does not exist yet. A short file is one write_workspace_file call. A long one is drafted: write_workspace_file with the first part (at most ${PART_PLAN_KB} KB) and more: true, then append_workspace_file with the draft id it returns, the final part with last: true.`;
  }
  return null;
}

export async function checkAppend(args: ToolArguments, ctx: ToolContext): Promise<string | null> {
  const target = appendTarget(args);
  const path = pathRefusal(target.path);
  if (path) return path;
  try {
    return await (target.draftId ? draftRefusal(target, ctx) : plainRefusal(target, ctx));
  } catch (e) {
    // A file that cannot be read is refused here, so no card offers to change it.
    return errorText(e);
  }
}

/** Auto-approval: a draft's part that is not the last, of an open draft. */
export function isDraftPart(args: ToolArguments, ctx: ToolContext): boolean {
  const target = appendTarget(args);
  return target.draftId !== "" && !target.last && openDraftWithId(draftKeyOf(ctx, target.path), target.draftId) !== null;
}

/** Forced confirmation: the last part always shows its card of the whole file. */
export const isLastPart = (args: ToolArguments): boolean => args.last === true;
