// The case tools in the registry: their handlers, and for the three behind a
// card their checks and previews. The critique always shows its card, even
// for a call the chat would let run, since it costs a model call.
import { toolRegistrations } from "../../../foundation/shell/start/startHooks";
import {
  registerConfirmationCheck,
  registerConfirmationPreview,
  registerForcedConfirmation,
  registerToolHandler,
} from "../../tools/registry";
import { createSubInvestigation } from "./createSubInvestigation";
import { checkCritique, critique, critiquePreview } from "./critique";
import { mapMechanisms } from "./mapMechanisms";
import { openInvestigation } from "./openInvestigation";
import { proposeHypotheses } from "./proposeHypotheses";
import { recordFinding } from "./recordFinding";
import { recordSectionEntry } from "./recordSectionEntry";
import { checkDeliverable, deliverablePreview, saveDeliverable } from "./saveDeliverable";
import { setCaseHeader } from "./setCaseHeader";
import { setDiagnosticSteps } from "./setDiagnosticSteps";
import { checkLesson, suggestLesson } from "./suggestLesson";
import { updateConclusion } from "./updateConclusion";

export const CASE_TOOL_NAMES = [
  "open_investigation",
  "map_mechanisms",
  "record_finding",
  "record_section_entry",
  "set_case_header",
  "propose_hypotheses",
  "set_diagnostic_steps",
  "update_conclusion",
  "create_sub_investigation",
  "suggest_lesson",
  "save_deliverable",
  "critique",
] as const;

/** Fills the registry's tables with the case tools. */
export function installCaseTools(): void {
  registerToolHandler("open_investigation", openInvestigation);
  registerToolHandler("map_mechanisms", mapMechanisms);
  registerToolHandler("record_finding", recordFinding);
  registerToolHandler("record_section_entry", recordSectionEntry);
  registerToolHandler("set_case_header", setCaseHeader);
  registerToolHandler("propose_hypotheses", proposeHypotheses);
  registerToolHandler("set_diagnostic_steps", setDiagnosticSteps);
  registerToolHandler("update_conclusion", updateConclusion);
  registerToolHandler("create_sub_investigation", createSubInvestigation);

  registerToolHandler("suggest_lesson", suggestLesson);
  registerConfirmationCheck("suggest_lesson", checkLesson);

  registerToolHandler("save_deliverable", saveDeliverable);
  registerConfirmationCheck("save_deliverable", checkDeliverable);
  registerConfirmationPreview("save_deliverable", deliverablePreview);

  registerToolHandler("critique", critique);
  registerConfirmationCheck("critique", checkCritique);
  registerConfirmationPreview("critique", critiquePreview);
  registerForcedConfirmation("critique", () => true);
}

let registered = false;

/** Puts the case tools into the start-up's list of tool registrations, once per window. */
export function registerCaseTools(): void {
  if (registered) return;
  registered = true;
  toolRegistrations.add(installCaseTools);
}
