// save_deliverable (behind a card): a report written into the current space's
// workspace under deliverables/<folder>/, always ending with the safety
// notice. The model's names become plain file and folder names; a name that
// would lead out of the space is refused before anything is sent.
import { wsMkdir, wsWrite, workspacePathProblem } from "../../../foundation/workspace";
import { labelOf } from "../../../workflow/profile";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolPreview, ToolResult } from "../../tools/types";
import { resolveGateCase } from "../binding/gateCase";
import { getInvestigation } from "../records/caseRows";
import { profileInForce, textArgument } from "./caseTool";

const NAME = "save_deliverable";
export const DELIVERABLES_FOLDER = "deliverables";
export const FOLDER_LIMIT = 60;
export const SAFETY_MARK = "Verify every finding, value, and step against the original OEM";
export const SAFETY_NOTICE =
  "> Safety notice: this report was produced with Zelt. Verify every finding, value, and step against the original OEM documentation and procedures before acting on the equipment.";
const RESERVED = new Set(["con", "prn", "aux", "nul", ...[1, 2, 3, 4, 5, 6, 7, 8, 9].flatMap((n) => [`com${n}`, `lpt${n}`])]);
const PREVIEW_LINES = 60;

/** Letters, digits, ".", "_" and "-" kept, anything else "_"; "report.md" when empty; ".md" added when absent. */
export function deliverableFileName(given: string): string {
  const name = given.trim().replace(/[^\p{L}\p{N}._-]/gu, "_") || "report.md";
  return name.toLowerCase().endsWith(".md") ? name : `${name}.md`;
}

/** Kebab case of at most 60 characters; a name the systems reserve gets "case-" in front. */
export function kebabFolder(given: string): string {
  const kebab = given
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, "-")
    .replace(/^-+|-+$/g, "")
    .slice(0, FOLDER_LIMIT)
    .replace(/-+$/, "");
  return RESERVED.has(kebab) ? `case-${kebab}` : kebab;
}

/** A sent name that would lead out of the space's folder, refused as the workspace client refuses it. */
function nameProblem(args: ToolArguments): string | null {
  for (const value of [args.filename, args.folder]) if (typeof value === "string" && workspacePathProblem(value)) return workspacePathProblem(value);
  return null;
}

/** The folder: the given one, else the bound case's title, else its id's start, else "general". */
async function folderOf(args: ToolArguments, ctx: ToolContext): Promise<string> {
  const caseId = resolveGateCase(ctx);
  const title = caseId ? ((await getInvestigation(caseId))?.title ?? "") : "";
  for (const candidate of [textArgument(args.folder), title, caseId ? caseId.slice(0, 8) : ""]) {
    const folder = kebabFolder(candidate);
    if (folder !== "") return folder;
  }
  return "general";
}

async function pathOf(args: ToolArguments, ctx: ToolContext): Promise<string> {
  return `${DELIVERABLES_FOLDER}/${await folderOf(args, ctx)}/${deliverableFileName(textArgument(args.filename))}`;
}

/** The content, trailing white space removed, with the safety notice once and a final line end. */
export function withSafetyNotice(content: string): string {
  const text = content.trimEnd();
  return text.includes(SAFETY_MARK) ? `${text}\n` : `${text}\n\n---\n\n${SAFETY_NOTICE}\n`;
}

/** The template's titles that are no heading of the content (compared trimmed, in lower case). */
export function missingReportSections(content: string, titles: readonly string[]): string[] {
  const headings = new Set<string>();
  let fenced = false;
  for (const line of content.split("\n")) {
    if (/^\s*(```|~~~)/.test(line)) fenced = !fenced;
    const heading = fenced ? null : /^\s{0,3}#{1,6}\s+(.*?)\s*#*\s*$/.exec(line);
    if (heading) headings.add(heading[1]!.trim().toLowerCase());
  }
  return titles.filter((t) => t.trim() !== "" && !headings.has(t.trim().toLowerCase()));
}

const contentOf = (args: ToolArguments): string => (typeof args.content === "string" ? args.content : "");

export const checkDeliverable = (args: ToolArguments): string | null => nameProblem(args);

export async function deliverablePreview(args: ToolArguments, ctx: ToolContext): Promise<ToolPreview> {
  const path = await pathOf(args, ctx);
  const lines = withSafetyNotice(contentOf(args)).split("\n");
  return {
    kind: "text",
    title: "Save the report",
    body: lines.slice(0, PREVIEW_LINES).join("\n"),
    truncated: lines.length > PREVIEW_LINES,
    details: [`at ${path}`],
    allowLabel: null,
  };
}

export async function saveDeliverable(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const problem = nameProblem(args);
  if (problem) return toolFailure(NAME, problem);
  const path = await pathOf(args, ctx);
  const folder = path.slice(0, path.lastIndexOf("/"));
  try {
    await wsMkdir(folder, ctx.orgId);
  } catch (e) {
    // The write below makes what is missing, or says why it cannot.
    console.warn("[cases] the deliverables folder was not made", e);
  }
  const content = contentOf(args);
  await wsWrite(path, withSafetyNotice(content), "agent", ctx.orgId);

  const profile = profileInForce();
  const missing = missingReportSections(content, (profile.report?.sections ?? []).map((s) => s.title));
  const name = path.slice(path.lastIndexOf("/") + 1);
  const data: Record<string, unknown> = { saved: true, path, artifacts: [{ kind: "workspace_file", path, label: name }] };
  if (missing.length > 0)
    data.warning = `Saved, but the ${labelOf(profile, "service_report")} template expects these sections that are missing: ${missing.join(", ")}. Add them with edit_workspace_file.`;
  return toolSuccess(NAME, data);
}
