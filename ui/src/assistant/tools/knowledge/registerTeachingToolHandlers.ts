// The knowledge-correction tools: their handlers and the checks that refuse a
// call before its approval card is shown.
import { registerConfirmationCheck, registerToolHandler } from "../registry";
import { adjustSkeleton, checkAdjustSkeleton } from "./adjustSkeleton";
import { correctEdge } from "./correctEdge";
import { correctNode } from "./correctNode";
import { checkLinkToCorrect } from "./findLinkToCorrect";
import { checkMergeMachines, checkRenameMachine, checkSetMachineFamily, mergeMachines, renameMachine, setMachineFamily } from "./machineIdentityTools";
import { checkPinIndexSection, pinIndexSection } from "./pinIndexSection";
import { checkRecordToKnowledgeBase, recordToKnowledgeBase } from "./recordToKnowledgeBase";

export function registerTeachingToolHandlers(): void {
  registerToolHandler("correct_node", correctNode);
  registerToolHandler("correct_edge", correctEdge);
  registerConfirmationCheck("correct_edge", checkLinkToCorrect);
  registerToolHandler("adjust_skeleton", adjustSkeleton);
  registerConfirmationCheck("adjust_skeleton", checkAdjustSkeleton);
  registerToolHandler("merge_machines", mergeMachines);
  registerConfirmationCheck("merge_machines", checkMergeMachines);
  registerToolHandler("rename_machine", renameMachine);
  registerConfirmationCheck("rename_machine", checkRenameMachine);
  registerToolHandler("set_machine_family", setMachineFamily);
  registerConfirmationCheck("set_machine_family", checkSetMachineFamily);
  registerToolHandler("record_to_knowledge_base", recordToKnowledgeBase);
  registerConfirmationCheck("record_to_knowledge_base", checkRecordToKnowledgeBase);
  registerToolHandler("pin_index_section", pinIndexSection);
  registerConfirmationCheck("pin_index_section", checkPinIndexSection);
}
