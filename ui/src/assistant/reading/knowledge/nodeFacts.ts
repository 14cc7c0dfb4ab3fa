// What the knowledge reads say of a node besides its text: whether it holds
// for the bound case (its validity line and verdict), the expert behind a
// statement, and the relation that governs it with the reminder to solve it
// for each variable.
import { bridgeDb } from "../../../foundation/data";
import { validForNote, type CaseScope, type Verdict } from "../../../knowledge/families";
import { parseStatementMeta, statementLabel, STATEMENT_TYPE } from "../../../knowledge/statements";
import { textOf } from "../../../knowledge/text";
import { relationInversionNote } from "./relationInversion";

const NO_SCOPE: CaseScope = { generation: null, software: null };

export interface NodeRow {
  id: string;
  title: string;
  content: string;
  node_type: string;
  source_section: string | null;
  spine_slot_id: string | null;
  document_id: string | null;
  confidence: number | null;
  metadata: Record<string, unknown>;
}

/** The rows of the given nodes, by id. */
export async function nodeRows(ids: readonly string[]): Promise<Map<string, NodeRow>> {
  if (ids.length === 0) return new Map();
  const rows = await bridgeDb
    .selectFrom("kb_nodes")
    .select(["id", "title", "content", "node_type", "source_section", "spine_slot_id", "document_id", "confidence", "metadata"])
    .where("id", "in", [...ids])
    .execute();
  return new Map(
    rows.map((r) => [
      r.id,
      {
        id: r.id,
        title: r.title ?? "",
        content: r.content ?? "",
        node_type: r.node_type ?? "",
        source_section: r.source_section ?? null,
        spine_slot_id: r.spine_slot_id ?? null,
        document_id: r.document_id ?? null,
        confidence: r.confidence ?? null,
        metadata: (r.metadata as Record<string, unknown> | null) ?? {},
      },
    ]),
  );
}

export interface NodeFacts {
  valid_for?: string;
  /** Whether the node holds for the bound case; a node stating no restriction applies. */
  applies: Verdict;
  expert_statement?: string;
  governing_relation?: string;
  inversion_note?: string;
}

export function nodeFacts(row: Pick<NodeRow, "node_type" | "metadata">, scope: CaseScope | null): NodeFacts {
  const facts: NodeFacts = { applies: "applies" };
  const validity = validForNote(row.metadata, scope ?? NO_SCOPE);
  if (validity) {
    facts.valid_for = validity.note;
    facts.applies = validity.verdict;
  }
  if (row.node_type === STATEMENT_TYPE) facts.expert_statement = statementLabel(parseStatementMeta(row.metadata));
  const relation = textOf(row.metadata.governing_relation).trim();
  if (relation) {
    facts.governing_relation = relation;
    facts.inversion_note = relationInversionNote(relation);
  }
  return facts;
}
