// What the correction and procedure tools read of the knowledge: the node
// search that shows corrections in place of what they corrected, and the
// words a procedure's name is matched by.
export { searchKnowledgeNodes, type KnowledgeNodeHit, type NodeSearchOptions } from "./searchKnowledgeNodes";
export { procedureWords, procedureStem, namesProcedure } from "./procedureWords";
export { recordNodeCorrection, CORRECTION_CONFIDENCE, DEMOTED_CONFIDENCE, type CorrectedNode, type NodeCorrection } from "./recordNodeCorrection";
