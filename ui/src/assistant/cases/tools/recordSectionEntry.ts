// record_section_entry: an entry in one of the custom sections the workflow
// adds to a case (containment actions, parts replaced ...).
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { caseState } from "../model/caseState";
import { checkWorkflowFields } from "../model/workflowFields";
import { appendSectionEntry } from "../records/sections";
import { caseChanged, onBoundCase, profileInForce, reread, textArgument } from "./caseTool";

const NAME = "record_section_entry";
export const NO_CUSTOM_SECTIONS = "This workflow defines no custom sections. Use record_finding for evidence.";

export function recordSectionEntry(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  return onBoundCase(NAME, ctx, async (c) => {
    const sections = profileInForce().sections;
    if (sections.length === 0) return toolFailure(NAME, NO_CUSTOM_SECTIONS);
    const key = textArgument(args.section);
    const section = sections.find((s) => s.key === key);
    if (!section)
      return toolFailure(NAME, `Unknown section "${key}". Sections in this workflow: ${sections.map((s) => `${s.key} (${s.name})`).join(", ")}.`);
    const text = textArgument(args.text);
    if (text === "") return toolFailure(NAME, "text is required");
    const fields = checkWorkflowFields(args.fields_json, section.fields, `${NAME} (${section.name})`);
    if (!fields.ok) return toolFailure(NAME, fields.error);

    const total = await appendSectionEntry(c.id, key, { text, ...(fields.fields ? { fields: fields.fields } : {}) });
    caseChanged();
    return toolSuccess(NAME, {
      recorded: true,
      section: key,
      section_name: section.name,
      entries_total: total,
      case_state: caseState(await reread(c.id)),
    });
  });
}
