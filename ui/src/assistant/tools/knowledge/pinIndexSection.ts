// pin_index_section: a heading of the machine's System Index the automatic
// merges must keep as it is.
import { pinSection } from "../../../knowledge/index";
import { toolFailure, toolSuccess } from "../results";
import type { ToolArguments, ToolContext, ToolResult } from "../types";
import { argText, indexArtifact } from "./toolArgs";
import { toolMachine } from "./toolMachine";

const TOOL = "pin_index_section";

export async function pinIndexSection(args: ToolArguments, context: ToolContext): Promise<ToolResult> {
  const heading = argText(args, "section_title");
  if (!heading) return toolFailure(TOOL, "section_title is required");
  const found = await toolMachine(context.orgId, argText(args, "equipment_key"), context.equipmentKey);
  if (!found.ok) return toolFailure(TOOL, found.refusal);
  const { equipmentKey, displayName } = found.machine;
  const pinned = await pinSection(context.orgId, equipmentKey, heading);
  if (pinned === null) return toolFailure(TOOL, "This machine has no System Index yet.");
  return toolSuccess(TOOL, { pinned, machine: displayName, artifacts: [indexArtifact(equipmentKey, displayName)] });
}

export async function checkPinIndexSection(args: ToolArguments, context: ToolContext): Promise<string | null> {
  const found = await toolMachine(context.orgId, argText(args, "equipment_key"), context.equipmentKey);
  return found.ok ? null : found.refusal;
}
