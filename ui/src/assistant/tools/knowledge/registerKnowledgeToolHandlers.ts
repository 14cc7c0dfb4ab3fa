// record_statement (its check, the card that fixes its machine, and its
// handler) and get_procedure, which reads and needs no card.
import { registerConfirmationCheck, registerConfirmationPreview, registerToolHandler } from "../registry";
import { getProcedure } from "./getProcedure";
import { checkRecordStatement, recordStatement, recordStatementPreview } from "./recordStatement";

export function registerKnowledgeToolHandlers(): void {
  registerToolHandler("record_statement", recordStatement);
  registerConfirmationCheck("record_statement", checkRecordStatement);
  registerConfirmationPreview("record_statement", recordStatementPreview);
  registerToolHandler("get_procedure", getProcedure);
}
