// What the start pane reads, every 15 s: the space's documents with their open
// questions, its first machine and the next document that machine lacks.
import { registeredMachines, type RegisteredMachine } from "../../../knowledge/machines";
import { countOpenQuestions } from "../../../knowledge/reading/pipeline/readingState";
import { suggestNextDocuments, type DocumentSuggestion } from "../../../knowledge/spine";
import { listSpaceDocuments, type DocumentRecord } from "../shared/documentReads";

export interface StartFacts {
  documents: number;
  openQuestions: number;
  /** The first document with open questions. */
  firstWithQuestions: DocumentRecord | null;
  machine: RegisteredMachine | null;
  suggestion: DocumentSuggestion | null;
}

export async function readStartFacts(space: string): Promise<StartFacts> {
  const [documents, machines] = await Promise.all([listSpaceDocuments(space), registeredMachines(space)]);
  const machine = machines[0] ?? null;
  const open = documents.map((d) => countOpenQuestions(d.structureMap?.clarify_questions));
  const suggestion = machine && documents.length > 0 ? ((await suggestNextDocuments(space, machine.equipmentKey, 1))[0] ?? null) : null;
  return {
    documents: documents.length,
    openQuestions: open.reduce((a, b) => a + b, 0),
    firstWithQuestions: documents.find((_, i) => open[i] > 0) ?? null,
    machine,
    suggestion,
  };
}

export type NextStep = "answer" | "upload" | "problem";

export const nextStepOf = (f: StartFacts): NextStep => (f.openQuestions > 0 ? "answer" : f.suggestion ? "upload" : "problem");
