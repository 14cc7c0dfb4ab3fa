// The knowledge tools: corrections of nodes, links, the anatomy tree and the
// machines, recording notes, documents and expert statements, pinning index
// sections, and reading a procedure that fits the case.
import { toolRegistrations } from "../../../foundation/shell/start/startHooks";
import { registerKnowledgeToolHandlers } from "./registerKnowledgeToolHandlers";
import { registerTeachingToolHandlers } from "./registerTeachingToolHandlers";

export { registerKnowledgeToolHandlers, registerTeachingToolHandlers };
export { findLinkToCorrect, CORRECTABLE_RELATIONS, type LinkToCorrect } from "./findLinkToCorrect";
export { statementMachine, type StatementMachine } from "./recordStatement";

let registered = false;

/** Puts both into the start-up's list of tool registrations, once per window. */
export function registerKnowledgeTools(): void {
  if (registered) return;
  registered = true;
  toolRegistrations.add(registerTeachingToolHandlers);
  toolRegistrations.add(registerKnowledgeToolHandlers);
}
