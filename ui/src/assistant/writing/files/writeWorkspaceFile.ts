// write_workspace_file: a new file or a small one overwritten, behind its card;
// with more: true the first part of a draft, kept in memory without a card.
import { wsWrite } from "../../../foundation/workspace";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolPreview, ToolResult } from "../../tools/types";
import { previewDiff } from "../diff/previewDiff";
import { dropDraft, startDraft } from "../drafts/draftStore";
import { kbText } from "../sizes";
import { defaultPageTitle, zeltDocumentPage } from "../template/zeltDocument";
import { byteSize, draftKeyOf, fileArtifact, fileNameOf, lineCount, splitLines } from "./fileArgs";
import { planWrite, type WritePlan } from "./writeChecks";
import { ALLOW_FILE_CHANGES, TEMPLATE_APPLIED } from "./writeTexts";

const NAME = "write_workspace_file";
export const NEW_FILE_PREVIEW_LINES = 60;
export const DRAFT_DROPPED_NOTE = "The open draft of this file was dropped: the file was just written whole.";

/** What the file will hold: the content, or the page made from it. */
export function pageText(content: string, template: string | null, title: string | null, path: string): string {
  return template ? zeltDocumentPage(content, title ?? defaultPageTitle(fileNameOf(path))) : content;
}

export async function writePreview(args: ToolArguments, ctx: ToolContext): Promise<ToolPreview | null> {
  const plan = await planWrite(args, ctx);
  if ("refusal" in plan) return null;
  const name = fileNameOf(plan.path);
  const text = pageText(plan.content, plan.template, plan.title, plan.path);
  if (plan.existing !== null) {
    const diff = previewDiff(plan.existing, text);
    return {
      kind: "diff",
      title: `Overwrite ${name}`,
      body: diff.body === "" ? "(no textual change)" : diff.body,
      added: diff.added,
      removed: diff.removed,
      truncated: diff.truncated,
      details: [
        `${lineCount(plan.existing)} lines now, ${lineCount(text)} after (${kbText(text.length)} KB)`,
        ...(plan.reason ? [`Reason: ${plan.reason}`] : []),
      ],
      allowLabel: null,
    };
  }
  // A new page is shown by its content: the template's head is the same for every page.
  const lines = splitLines(plan.content);
  return {
    kind: "text",
    title: `Create ${name}`,
    body: lines.slice(0, NEW_FILE_PREVIEW_LINES).join("\n"),
    truncated: lines.length > NEW_FILE_PREVIEW_LINES,
    details: [
      `${lineCount(plan.content)} lines, ${kbText(plan.content.length)} KB at ${plan.path}`,
      ...(plan.template ? [TEMPLATE_APPLIED] : []),
    ],
    allowLabel: ALLOW_FILE_CHANGES,
  };
}

/** The first part of a draft: nothing is written, no card is shown. */
function startDraftOf(plan: WritePlan, ctx: ToolContext): ToolResult {
  const { draft, replaced } = startDraft(draftKeyOf(ctx, plan.path), {
    body: plan.content,
    template: plan.template,
    title: plan.title,
    fullRewriteReason: plan.reason,
  });
  const replacing = replaced ? ` It replaces the open draft ${replaced.id}.` : "";
  return toolSuccess(NAME, {
    path: plan.path,
    drafted: true,
    draft: draft.id,
    part: 1,
    draft_size: draft.body.length,
    note:
      `Drafted as ${draft.id}; nothing is written yet.${replacing} ` +
      `Send each following part in its own response with append_workspace_file (this path, draft: "${draft.id}"), saying nothing between parts, and mark the final part last: true. One approval of the whole file follows.`,
    status_line: `${fileNameOf(plan.path)}: drafting, part 1 (${kbText(draft.body.length)} KB)`,
  });
}

export async function writeWorkspaceFile(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const plan = await planWrite(args, ctx);
  if ("refusal" in plan) return toolFailure(NAME, plan.refusal);
  if (plan.more) return startDraftOf(plan, ctx);

  const text = pageText(plan.content, plan.template, plan.title, plan.path);
  await wsWrite(plan.path, text, "agent", ctx.orgId);
  const dropped = dropDraft(draftKeyOf(ctx, plan.path));
  return toolSuccess(NAME, {
    path: plan.path,
    size: byteSize(text),
    status_line: `${fileNameOf(plan.path)}: ${lineCount(text)} lines`,
    artifacts: [fileArtifact(plan.path)],
    ...(dropped ? { note: DRAFT_DROPPED_NOTE } : {}),
  });
}
