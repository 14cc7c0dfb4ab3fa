// The question a document torn between known machines waits on, and the skim
// stubs saved while it waits so that the document already shows what it holds.
import { bridgeDb, currentActor, newId, runStatementBatch, statementOf } from "../../../foundation/data";
import type { RegisteredMachine } from "../../machines";
import { textOf } from "../../text";
import { knownTypeOr } from "./nodeTypes";
import type { ClarifyQuestion } from "./types";

export const MACHINE_SCOPE_QUESTION = "Which machine is this document about?";
const SHORT_NOTE_NATURES = new Set(["support_note", "meeting_notes", "analysis", "equations"]);
const STUB_CONFIDENCE = 0.4;

/** The known machines among the placement's ambiguous ones (by key or alias). */
export function ambiguousKnownMachines(ambiguous: readonly string[], machines: readonly RegisteredMachine[]): RegisteredMachine[] {
  const out: RegisteredMachine[] = [];
  for (const key of ambiguous) {
    const m = machines.find((x) => x.equipmentKey === key) ?? machines.find((x) => x.aliases.includes(key));
    if (m && !out.includes(m)) out.push(m);
  }
  return out;
}

export function machineScopeQuestion(machines: readonly RegisteredMachine[]): ClarifyQuestion {
  const label = (m: RegisteredMachine) => m.displayName || m.equipmentKey;
  return {
    id: newId(),
    question: MACHINE_SCOPE_QUESTION,
    options: machines.map(label),
    origin: "machine_scope",
    machine_options: machines.map((m) => ({ key: m.equipmentKey, label: label(m) })),
  };
}

export const isShortNote = (nature: string | null | undefined, pageCount: number): boolean =>
  SHORT_NOTE_NATURES.has(nature ?? "") && pageCount <= 40;

export async function saveSkimStubs(orgId: string, documentId: string, stubs: readonly Record<string, unknown>[], unitCount: number): Promise<number> {
  const cap = Math.min(40 + Math.floor(unitCount / 25), 120);
  const actor = currentActor();
  const statements = stubs
    .filter((s) => textOf(s.name).trim() !== "")
    .slice(0, cap)
    .map((s) => {
      const type = knownTypeOr(s.entity_type, "component");
      const description = textOf(s.description).trim();
      return statementOf(
        bridgeDb.insertInto("kb_nodes").values({
          id: newId(),
          org_id: orgId,
          document_id: documentId,
          node_type: type,
          title: textOf(s.name).trim(),
          content: description || `${type} observed during document skim.`,
          content_format: "markdown",
          metadata: { origin: "skim_stub", entity_type: textOf(s.entity_type) },
          confidence: STUB_CONFIDENCE,
          status: "approved",
          source: "document_extraction",
          added_by: actor,
          changed_by: actor,
        }),
      );
    });
  await runStatementBatch(statements);
  return statements.length;
}
