// append_workspace_file: the next part of a draft (kept in memory, no card),
// a draft's last part (one card of the whole file, then written), or text added
// to the end of an existing file (inside the page of a template page).
import { errorText } from "../../../foundation/native";
import { wsRead, wsWrite } from "../../../foundation/workspace";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolPreview, ToolResult } from "../../tools/types";
import { previewDiff } from "../diff/previewDiff";
import { addDraftPart, dropDraft, openDraftWithId, sealDraft, sealMatches, unsealDraft, type Draft } from "../drafts/draftStore";
import { kbText } from "../sizes";
import { appendInsidePage, isTemplatePage } from "../template/zeltDocument";
import {
  appendTarget,
  checkAppend,
  draftOverwriteRefusal,
  draftPartSizeRefusal,
  noOpenDraft,
  type AppendTarget,
} from "./appendChecks";
import { readExisting } from "./existingFile";
import { byteSize, draftKeyOf, fileArtifact, fileNameOf, lineCount, pathRefusal, splitLines } from "./fileArgs";
import { pageText } from "./writeWorkspaceFile";
import { ALLOW_FILE_CHANGES, TEMPLATE_APPLIED } from "./writeTexts";

const NAME = "append_workspace_file";
export const APPEND_PREVIEW_LINES = 40;
const DRAFT_HEAD_LINES = 40;
const DRAFT_TAIL_LINES = 20;
const DRAFT_WHOLE_LINES = 60;

export const EARLIER_CARD =
  "This approval belongs to an earlier version of the draft, so nothing was written. Approve the latest card, or send the last part again for a new one.";

/** The parts a draft's file is built from, counting a last part that carries text. */
const partsWith = (draft: Draft, last: string) => draft.parts + (last === "" ? 0 : 1);

const wholeText = (draft: Draft, last: string, path: string) =>
  pageText(draft.body + last, draft.template, draft.title, path);

/** A long draft is shown by its first 40 and last 20 lines. */
function draftShown(content: string): string {
  const lines = splitLines(content);
  if (lines.length <= DRAFT_WHOLE_LINES) return lines.join("\n");
  const left = lines.length - DRAFT_HEAD_LINES - DRAFT_TAIL_LINES;
  return [...lines.slice(0, DRAFT_HEAD_LINES), `[... ${left} more lines ...]`, ...lines.slice(-DRAFT_TAIL_LINES)].join("\n");
}

/** The card of a draft's last part: the draft is sealed for it and the card's id goes into the call. */
async function lastPartPreview(args: ToolArguments, target: AppendTarget, ctx: ToolContext): Promise<ToolPreview | null> {
  const draft = openDraftWithId(draftKeyOf(ctx, target.path), target.draftId);
  if (!draft) return null;
  const existing = await readExisting(target.path, ctx.orgId);
  args.card = sealDraft(draft, target.content);

  const name = fileNameOf(target.path);
  const parts = partsWith(draft, target.content);
  const text = wholeText(draft, target.content, target.path);
  if (existing !== null) {
    const diff = previewDiff(existing, text);
    return {
      kind: "diff",
      title: `Replace ${name}`,
      body: diff.body,
      added: diff.added,
      removed: diff.removed,
      truncated: diff.truncated,
      details: [
        `${lineCount(existing)} lines now, ${lineCount(text)} after (${kbText(text.length)} KB), built in ${parts} parts`,
        ...(draft.fullRewriteReason ? [`Reason: ${draft.fullRewriteReason}`] : []),
      ],
      allowLabel: null,
    };
  }
  const content = draft.body + target.content;
  return {
    kind: "text",
    title: `Create ${name}`,
    body: draftShown(content),
    details: [
      `${lineCount(content)} lines, ${kbText(content.length)} KB at ${target.path}, built in ${parts} parts`,
      ...(draft.template ? [TEMPLATE_APPLIED] : []),
    ],
    allowLabel: ALLOW_FILE_CHANGES,
  };
}

async function plainPreview(target: AppendTarget, ctx: ToolContext): Promise<ToolPreview> {
  const current = (await wsRead(target.path, ctx.orgId)).content ?? "";
  const lines = splitLines(target.content);
  return {
    kind: "text",
    title: `Add to ${fileNameOf(target.path)}`,
    body: lines.slice(0, APPEND_PREVIEW_LINES).join("\n"),
    truncated: lines.length > APPEND_PREVIEW_LINES,
    details: [
      `Adds ${lineCount(target.content)} lines at the end (${lineCount(current)} lines now, ${kbText(target.content.length)} KB added)`,
    ],
    allowLabel: ALLOW_FILE_CHANGES,
  };
}

export async function appendPreview(args: ToolArguments, ctx: ToolContext): Promise<ToolPreview | null> {
  const target = appendTarget(args);
  if (target.draftId) return target.last ? lastPartPreview(args, target, ctx) : null;
  return plainPreview(target, ctx);
}

function addPart(draft: Draft, target: AppendTarget): ToolResult {
  if (target.content === "") return toolFailure(NAME, "content is required: only the last part may be empty.");
  const size = draftPartSizeRefusal(draft, target.path, target.content);
  if (size) return toolFailure(NAME, size);
  addDraftPart(draft, target.content);
  return toolSuccess(NAME, {
    path: target.path,
    drafted: true,
    draft: draft.id,
    part: draft.parts,
    draft_size: draft.body.length,
    note: "Drafted; nothing is written yet. Send the next part in its own response; mark the final part last: true.",
    status_line: `${fileNameOf(target.path)}: drafting, part ${draft.parts} (${kbText(draft.body.length)} KB)`,
  });
}

async function writeDraft(args: ToolArguments, draft: Draft, target: AppendTarget, ctx: ToolContext): Promise<ToolResult> {
  if (!sealMatches(draft, args.card, target.content)) return toolFailure(NAME, EARLIER_CARD);
  let refusal = draftPartSizeRefusal(draft, target.path, target.content);
  if (!refusal) {
    try {
      refusal = draftOverwriteRefusal(draft, target.path, await readExisting(target.path, ctx.orgId));
    } catch (e) {
      refusal = errorText(e);
    }
  }
  if (refusal) {
    unsealDraft(draft);
    return toolFailure(NAME, refusal);
  }
  const text = wholeText(draft, target.content, target.path);
  try {
    await wsWrite(target.path, text, "agent", ctx.orgId);
  } catch (e) {
    unsealDraft(draft);
    return toolFailure(NAME, `The file was not written: ${errorText(e)}. The draft is kept; send the last part again to retry.`);
  }
  const parts = partsWith(draft, target.content);
  dropDraft(draftKeyOf(ctx, target.path));
  const lines = lineCount(text);
  return toolSuccess(NAME, {
    path: target.path,
    size: byteSize(text),
    parts,
    total_lines: lines,
    status_line: `${fileNameOf(target.path)}: written, ${lines} lines from ${parts} parts`,
    artifacts: [fileArtifact(target.path)],
  });
}

async function appendToFile(target: AppendTarget, ctx: ToolContext): Promise<ToolResult> {
  const current = (await wsRead(target.path, ctx.orgId)).content ?? "";
  const text = isTemplatePage(current) ? appendInsidePage(current, target.content) : current + target.content;
  await wsWrite(target.path, text, "agent", ctx.orgId);
  const added = lineCount(target.content);
  const total = lineCount(text);
  return toolSuccess(NAME, {
    path: target.path,
    added_lines: added,
    total_lines: total,
    size: byteSize(text),
    status_line: `${fileNameOf(target.path)}: ${added} lines added, ${total} total`,
    artifacts: [fileArtifact(target.path)],
  });
}

export async function appendWorkspaceFile(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const target = appendTarget(args);
  const path = pathRefusal(target.path);
  if (path) return toolFailure(NAME, path);
  if (target.draftId) {
    const draft = openDraftWithId(draftKeyOf(ctx, target.path), target.draftId);
    if (!draft) {
      const text = target.last ? `There is no open draft ${target.draftId} of "${target.path}".` : noOpenDraft(target.draftId, target.path);
      return toolFailure(NAME, text);
    }
    return target.last ? writeDraft(args, draft, target, ctx) : addPart(draft, target);
  }
  const refusal = await checkAppend(args, ctx);
  return refusal ? toolFailure(NAME, refusal) : appendToFile(target, ctx);
}
