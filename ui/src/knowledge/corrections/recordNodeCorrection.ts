// An engineer's correction of a knowledge node. Nothing is deleted: the old
// node keeps its page citation and its version, and is demoted for retrieval;
// the correction is a new, user-verified node that supersedes it. The
// correction, its link and the demotion land in one transaction, since two
// undemoted nodes of one title would read as two meanings of the name.
import { authorStamp, bridgeDb, changeStamp, newId, nowIso, runStatementBatch, statementOf } from "../../foundation/data";
import { versionsSnapshotRecord } from "../../foundation/native";
import { insertLinkQuery } from "../links/linkRows";
import type { StoredNodeType } from "../reading/pipeline/nodeTypes";
import { cut, objectOf } from "../text";

export const CORRECTION_CONFIDENCE = 0.98;
/** A corrected node ranks below anything read: at most this confidence. */
export const DEMOTED_CONFIDENCE = 0.4;
const UNSET_CONFIDENCE = 0.8;

export interface CorrectedNode {
  id: string;
  node_type: StoredNodeType;
  title: string;
  metadata: unknown;
  confidence: number | null;
  spine_slot_id: string | null;
}

export interface NodeCorrection {
  orgId: string;
  userId: string;
  node: CorrectedNode;
  statement: string;
  reason?: string | null;
}

/** Answers the new node's id; rejects with nothing changed but the old node's kept version. */
export async function recordNodeCorrection(c: NodeCorrection): Promise<string> {
  try {
    await versionsSnapshotRecord(c.orgId, "kb_nodes", c.node.id, "agent");
  } catch (e) {
    console.warn("[corrections] the version before a correction could not be kept", e);
  }
  const id = newId();
  await runStatementBatch([
    statementOf(
      bridgeDb.insertInto("kb_nodes").values({
        id,
        org_id: c.orgId,
        node_type: c.node.node_type,
        title: c.node.title,
        content: c.statement,
        content_format: "markdown",
        metadata: { origin: "correct_node", supersedes: c.node.id },
        confidence: CORRECTION_CONFIDENCE,
        status: "approved",
        source: "manual_entry",
        verified_by_user: true,
        last_taught_at: nowIso(),
        spine_slot_id: c.node.spine_slot_id,
        supersedes_id: c.node.id,
        ...authorStamp(c.userId),
      }),
    ),
    statementOf(
      insertLinkQuery({
        sourceId: id,
        targetId: c.node.id,
        type: "supersedes",
        origin: "user",
        aiSuggested: false,
        confirmedBy: c.userId,
        description: cut(c.reason?.trim() || "Engineer correction", 300),
      }),
    ),
    statementOf(
      bridgeDb
        .updateTable("kb_nodes")
        .set({
          metadata: { ...objectOf(c.node.metadata), superseded_by: id },
          confidence: Math.min(c.node.confidence ?? UNSET_CONFIDENCE, DEMOTED_CONFIDENCE),
          consolidated_at: null,
          ...changeStamp(c.userId),
        })
        .where("id", "=", c.node.id),
    ),
  ]);
  return id;
}
