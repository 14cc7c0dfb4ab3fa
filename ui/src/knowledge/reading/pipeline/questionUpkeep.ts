// The clarifying questions tidied after a read: those the document answers
// itself are marked, and the machine's missing contract fields are asked
// within the question budget.
import { contractGaps, machineContractNodes } from "../../contract";
import { bridgeDb, inSpace, newId, rawQuery } from "../../../foundation/data";
import { machineScopeKeys } from "../../families";
import { openQuestionsOfMachine, parseStructureMap, readDocument, updateDocument } from "./documentRows";
import { isOpenQuestion, questionBudget } from "./readingState";
import type { ClarifyQuestion } from "./types";

const SKIPPED_WORDS = new Set(["what", "which", "does", "this", "that", "have", "with", "from", "about", "when", "where", "machine", "document"]);

export function questionTerms(question: string): string[] {
  return question
    .toLowerCase()
    .split(/[^\p{L}\p{N}]+/u)
    .filter((w) => w.length > 3 && /\p{L}/u.test(w) && !SKIPPED_WORDS.has(w))
    .slice(0, 4)
    .map((w) => `"${w}"*`);
}

export async function selfAnswerQuestions(documentId: string): Promise<number> {
  const doc = await readDocument(documentId);
  const questions = doc?.structureMap?.clarify_questions ?? [];
  let answered = 0;
  for (const q of questions) {
    if (!isOpenQuestion(q)) continue;
    const terms = questionTerms(q.question);
    if (terms.length < 2) continue;
    const rows = await rawQuery(
      "SELECT n.title FROM kb_nodes_fts JOIN kb_nodes n ON n.rowid = kb_nodes_fts.rowid WHERE kb_nodes_fts MATCH ? AND n.document_id = ? " +
        "AND n.status <> 'archived' AND n.node_type NOT IN ('section', 'document_metadata') ORDER BY kb_nodes_fts.rank LIMIT 1",
      [terms.join(" AND "), documentId],
    );
    if (rows.length === 0) continue;
    q.self_answered = true;
    q.answer = `The document answered this: ${String(rows[0][0] ?? "")}`;
    answered++;
  }
  if (answered > 0 && doc?.structureMap) await updateDocument(documentId, { structure_map: { ...doc.structureMap, clarify_questions: questions } });
  return answered;
}

const plain = (text: string) => text.toLowerCase().replace(/[^\p{L}\p{N}\s]/gu, "").replace(/\s+/g, " ").trim();

async function askedOnMachine(orgId: string, keys: readonly string[]): Promise<Set<string>> {
  if (keys.length === 0) return new Set();
  const rows = await bridgeDb.selectFrom("kb_documents").select("structure_map").where((eb) => inSpace(eb, "org_id", orgId)).where("equipment_key", "in", [...keys]).execute();
  return new Set(rows.flatMap((r) => (parseStructureMap(r.structure_map)?.clarify_questions ?? []).map((q) => plain(q.question ?? ""))));
}

export async function addContractGapQuestions(documentId: string, orgId: string, equipmentKey: string, pageCount: number): Promise<number> {
  const free = questionBudget(pageCount) - (await openQuestionsOfMachine(orgId, equipmentKey));
  if (free <= 0) return 0;
  const doc = await readDocument(documentId);
  if (!doc?.structureMap) return 0;
  const asked = await askedOnMachine(orgId, await machineScopeKeys(orgId, equipmentKey));
  const added: ClarifyQuestion[] = [];
  for (const gap of contractGaps(await machineContractNodes(orgId, equipmentKey))) {
    if (added.length >= free) break;
    const key = plain(gap.question);
    if (asked.has(key)) continue;
    asked.add(key);
    added.push({ id: newId(), question: gap.question, origin: "contract_gap", target_node_id: gap.node.id });
  }
  if (added.length > 0)
    await updateDocument(documentId, { structure_map: { ...doc.structureMap, clarify_questions: [...(doc.structureMap.clarify_questions ?? []), ...added] } });
  return added.length;
}
