// What documents say about a statement, and what the user decides. A document
// only adds evidence; the user keeps or retires a contradicted statement.
// Work on one statement runs one call at a time, so two readings never lose
// each other's evidence.
import { bridgeDb, changeStamp, inSpace, nowIso } from "../../foundation/data";
import { serializeByKey } from "../../foundation/async/serializeByKey";
import { machineScopeKeys } from "../families";
import { cut } from "../text";
import {
  MAX_EVIDENCE,
  MAX_KEPT_OVER,
  STATEMENT_TYPE,
  claimOf,
  parseStatementMeta,
  type StatementMeta,
  type StatementStatus,
} from "./statement";

const statementKey = (id: string) => `statement:${id}`;

export interface VerdictInput {
  statementId: string;
  documentId: string;
  verdict: "confirms" | "contradicts";
  text: string;
  /** Writes the evidence note; answers its id. */
  writeNote: () => Promise<string | null>;
}

async function readStatement(id: string) {
  const row = await bridgeDb.selectFrom("kb_nodes").select(["id", "org_id", "node_type", "metadata"]).where("id", "=", id).executeTakeFirst();
  if (!row || row.node_type !== STATEMENT_TYPE) return null;
  return { id: row.id, orgId: row.org_id, raw: row.metadata ?? {}, meta: parseStatementMeta(row.metadata) };
}

type Read = NonNullable<Awaited<ReturnType<typeof readStatement>>>;

/** Keys the statement's metadata holds beyond its own are kept as they are. */
const saveMeta = (s: Read, meta: StatementMeta, extra: { status?: "archived" } = {}) =>
  bridgeDb
    .updateTable("kb_nodes")
    .set({ metadata: { ...s.raw, ...meta }, ...extra, ...changeStamp() })
    .where("id", "=", s.id)
    .execute();

function statusAfter(meta: StatementMeta, verdict: VerdictInput["verdict"], documentId: string): StatementStatus {
  if (verdict === "contradicts") return meta.kept_over.includes(documentId) ? "kept" : "contradicted";
  return meta.status === "contradicted" || meta.status === "kept" ? meta.status : "confirmed";
}

/** Records a document's verdict; false when nothing was recorded. */
export function recordVerdict(v: VerdictInput): Promise<boolean> {
  return serializeByKey(statementKey(v.statementId), async () => {
    const s = await readStatement(v.statementId);
    if (!s || s.meta.status === "retired" || !s.meta.equipment_key || !s.orgId) return false;
    const meta = s.meta;
    if (meta.evidence.some((e) => e.document_id === v.documentId && e.verdict === v.verdict)) return false;
    const doc = await bridgeDb
      .selectFrom("kb_documents")
      .select(["equipment_key", "original_name"])
      .where("id", "=", v.documentId)
      .executeTakeFirst();
    const scope = await machineScopeKeys(s.orgId, meta.equipment_key);
    if (!doc?.equipment_key || !scope.includes(doc.equipment_key)) return false;

    const noteId = await v.writeNote();
    const evidence = [
      ...meta.evidence,
      {
        document_id: v.documentId,
        document: doc.original_name || "a document",
        note_id: noteId,
        verdict: v.verdict,
        text: cut(v.text, 400),
        at: nowIso(),
      },
    ].slice(-MAX_EVIDENCE);
    await saveMeta(s, { ...meta, status: statusAfter(meta, v.verdict, v.documentId), evidence });
    return true;
  });
}

/** The user's decision on a contradicted statement; false when the node is not a statement. */
export function resolveStatement(id: string, decision: "keep" | "retire"): Promise<boolean> {
  return serializeByKey(statementKey(id), async () => {
    const s = await readStatement(id);
    if (!s) return false;
    const contradicting = s.meta.evidence.filter((e) => e.verdict === "contradicts").map((e) => e.document_id);
    const kept_over = [...new Set([...s.meta.kept_over, ...contradicting])].slice(-MAX_KEPT_OVER);
    const status: StatementStatus = decision === "keep" ? "kept" : "retired";
    await saveMeta(s, { ...s.meta, status, kept_over }, decision === "retire" ? { status: "archived" } : {});
    return true;
  });
}

export interface ConflictingStatement {
  id: string;
  claim: string;
  meta: StatementMeta;
}

/** The space's statements a document contradicts and the user has not decided on. */
export async function statementsInConflict(orgId: string): Promise<ConflictingStatement[]> {
  const rows = await bridgeDb
    .selectFrom("kb_nodes")
    .select(["id", "content", "metadata"])
    .where((eb) => inSpace(eb, "org_id", orgId))
    .where("node_type", "=", STATEMENT_TYPE)
    .orderBy("created_at")
    .orderBy("id")
    .execute();
  return rows
    .map((r) => ({ id: r.id, claim: claimOf(r.content ?? ""), meta: parseStatementMeta(r.metadata) }))
    .filter((s) => s.meta.status === "contradicted");
}
