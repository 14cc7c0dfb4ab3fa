// The answer to "Which machine is this document about?": exactly one of the
// offered machines, kept on the document and taught, and the reading resumed.
import { recordTeachingEvent } from "../../teaching/ledger";
import { readDocument, updateDocument } from "./documentRows";
import { extractionManager } from "./extractionManager";
import type { ClarifyQuestion, StructureMap } from "./types";

export const PICK_ONE = "Pick one of the listed machines (or type its name exactly)";
export const PICK_EXACTLY_ONE = "Pick exactly ONE machine; this document can only belong to one";

function resumeInBackground(documentId: string): void {
  void extractionManager.resume(documentId).catch((e) => console.warn("[extractionV2] resume after the machine answer failed", e));
}

async function scopeQuestionOf(documentId: string) {
  const doc = await readDocument(documentId);
  if (!doc?.structureMap) throw new Error("Document not found");
  const questions = doc.structureMap.clarify_questions ?? [];
  const question = questions.find((q) => q.origin === "machine_scope");
  if (!question) throw new Error("This document has no machine question");
  return { doc, map: doc.structureMap, questions, question };
}

const withQuestion = (map: StructureMap, questions: ClarifyQuestion[], scope: StructureMap["scope"]): StructureMap => ({ ...map, clarify_questions: questions, scope });

export async function answerMachineScope(documentId: string, answer: string): Promise<{ key: string; label: string }> {
  const { doc, map, questions, question } = await scopeQuestionOf(documentId);
  const parts = answer.split(";").map((p) => p.trim()).filter((p) => p !== "");
  const picked = (question.machine_options ?? []).filter((o) => parts.includes(o.label) || parts.includes(o.key));
  if (picked.length === 0) throw new Error(PICK_ONE);
  if (picked.length > 1) throw new Error(PICK_EXACTLY_ONE);
  const [{ key, label }] = picked;
  const { ambiguous: _gone, ...scope } = map.scope ?? {};
  const marked = questions.map((q) => (q === question ? { ...q, answered: true, answer: label } : q));
  await updateDocument(documentId, { equipment_key: key, structure_map: withQuestion(map, marked, { ...scope, machine_key: key }) });
  await recordTeachingEvent({ orgId: doc.orgId, equipmentKey: key, documentId, kind: "scope", payload: { note: `This document is about ${label}` } });
  resumeInBackground(documentId);
  return { key, label };
}

/** Dismissed: the reading goes on without a machine note. */
export async function dismissMachineScope(documentId: string): Promise<void> {
  const { map, questions, question } = await scopeQuestionOf(documentId);
  await updateDocument(documentId, { structure_map: withQuestion(map, questions.map((q) => (q === question ? { ...q, dismissed: true } : q)), map.scope) });
  resumeInBackground(documentId);
}

/** Corrected in the user's words: kept as a scope note, and the reading goes on. */
export async function correctMachineScope(documentId: string, text: string): Promise<void> {
  const { doc, map, questions, question } = await scopeQuestionOf(documentId);
  await updateDocument(documentId, {
    structure_map: withQuestion(map, questions.map((q) => (q === question ? { ...q, rejected: true, correction: text } : q)), map.scope),
  });
  const key = doc.equipmentKey ?? map.proposed_equipment_key ?? "";
  if (key) await recordTeachingEvent({ orgId: doc.orgId, equipmentKey: key, documentId, kind: "scope", payload: { note: `About this document's machine: ${text}` } });
  resumeInBackground(documentId);
}
