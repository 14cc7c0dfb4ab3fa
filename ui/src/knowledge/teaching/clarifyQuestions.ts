// The engineer's answer to a document's clarifying question: kept as a
// verified fact of the document, taught to the machine and spread through its
// model. A question that was itself off is corrected the same way; a skipped
// one is only marked, and never asked again.
import { currentActor } from "../../foundation/data";
import { collapse } from "../text";
import { correctMachineScope, dismissMachineScope, answerMachineScope } from "../reading/pipeline/answerMachineScope";
import { readDocument, updateDocument, type ReadDocument } from "../reading/pipeline/documentRows";
import type { ClarifyQuestion, StructureMap } from "../reading/pipeline/types";
import { appendTeachingEvent, type TeachingEventInput } from "./ledger";
import { propagateTeaching, type PropagationResult } from "./propagateTeaching";
import { saveVerifiedFact } from "./taughtNodes";

export interface ClarifyTarget {
  documentId: string;
  questionId?: string | null;
  /** The question's place in the structure map, when it has no id. */
  index?: number | null;
  /** The question as the view showed it. */
  question: string;
  targetNodeId?: string | null;
}

export interface ClarifyResult extends PropagationResult {
  savedVerified: boolean;
}

const MACHINE_SET: ClarifyResult = { savedVerified: false, refiled: 0, indexUpdated: false, reReadPages: null };

interface Found {
  doc: ReadDocument;
  map: StructureMap | null;
  /** Null when the structure map no longer holds it. */
  question: ClarifyQuestion | null;
  text: string;
  targetNodeId: string | null;
}

async function findQuestion(t: ClarifyTarget): Promise<Found> {
  const doc = await readDocument(t.documentId);
  if (!doc) throw new Error("Document not found");
  const map = doc.structureMap;
  const questions = map?.clarify_questions ?? [];
  const question =
    (t.questionId ? questions.find((q) => q.id === t.questionId) : undefined) ??
    (typeof t.index === "number" ? questions[t.index] : undefined) ??
    null;
  return {
    doc,
    map,
    question,
    text: collapse(question?.question || t.question),
    targetNodeId: t.targetNodeId || question?.target_node_id || null,
  };
}

const isMachineScope = (f: Found) => f.question?.origin === "machine_scope";

/** Marks the question in the stored structure map; nothing to mark when it is gone. */
async function mark(f: Found, patch: Partial<ClarifyQuestion>): Promise<void> {
  if (!f.map || !f.question) return;
  const questions = (f.map.clarify_questions ?? []).map((q) => (q === f.question ? { ...q, ...patch } : q));
  await updateDocument(f.doc.id, { structure_map: { ...f.map, clarify_questions: questions } });
}

/** On the document's machine; a document without one has no ledger to teach. */
async function teach(f: Found, event: Pick<TeachingEventInput, "kind" | "payload" | "nodeId">): Promise<void> {
  if (!f.doc.equipmentKey) return;
  await appendTeachingEvent({ orgId: f.doc.orgId, equipmentKey: f.doc.equipmentKey, documentId: f.doc.id, createdBy: currentActor(), ...event });
}

async function spread(f: Found, indexLine: string): Promise<PropagationResult> {
  return propagateTeaching({ orgId: f.doc.orgId, equipmentKey: f.doc.equipmentKey, documentId: f.doc.id, indexLine, targetNodeId: f.targetNodeId });
}

export async function answerClarifyQuestion(t: ClarifyTarget, answer: string): Promise<ClarifyResult> {
  const f = await findQuestion(t);
  if (isMachineScope(f)) {
    await answerMachineScope(f.doc.id, answer);
    return { ...MACHINE_SET };
  }
  const text = answer.trim();
  const nodeId = await saveVerifiedFact({ orgId: f.doc.orgId, documentId: f.doc.id, title: f.text, content: `Q: ${f.text}\nA: ${text}`, origin: "clarify_answer" });
  await mark(f, { answered: true, answer: text });
  await teach(f, { nodeId, kind: "answer", payload: { question: f.text, answer: text } });
  return { savedVerified: true, ...(await spread(f, `${f.text} ${text}`)) };
}

export async function correctClarifyQuestion(t: ClarifyTarget, correction: string): Promise<ClarifyResult> {
  const f = await findQuestion(t);
  const text = correction.trim();
  if (isMachineScope(f)) {
    await correctMachineScope(f.doc.id, text);
    return { ...MACHINE_SET };
  }
  const nodeId = await saveVerifiedFact({
    orgId: f.doc.orgId,
    documentId: f.doc.id,
    title: text,
    content: `The question "${f.text}" was off. User correction: ${text}`,
    origin: "clarify_correction",
  });
  await mark(f, { rejected: true, correction: text });
  await teach(f, { nodeId, kind: "correction", payload: { question: f.text, answer: text } });
  return { savedVerified: true, ...(await spread(f, `Correction: ${text}`)) };
}

export async function dismissClarifyQuestion(t: ClarifyTarget): Promise<void> {
  const f = await findQuestion(t);
  if (isMachineScope(f)) {
    await dismissMachineScope(f.doc.id);
    return;
  }
  await mark(f, { dismissed: true });
  await teach(f, { kind: "dismissal", payload: { question: f.text } });
}
