// A person's correction of a link: the old row is kept in the version history
// first, then the link is removed, or replaced by the corrected one in one
// transaction so that a failure leaves the old link in place.
import { bridgeDb, runStatementBatch, statementOf } from "../../foundation/data";
import { versionsSnapshotRecord } from "../../foundation/native";
import { cut } from "../text";
import { findLink, insertLinkQuery } from "./linkRows";

export interface LinkCorrection {
  orgId: string;
  linkId: string;
  /** The reason recorded with the version. */
  who: string;
  /** The new type, or "none" to remove the link. */
  now: string;
  reverse: boolean;
  sourceId: string;
  targetId: string;
  /** What the link was (its old type). */
  was: string;
  reason: string;
  origin?: string | null;
  userId?: string | null;
}

export type CorrectionOutcome = "deleted" | "replaced" | "merged" | "unchanged" | "missing";

const deleteLink = (id: string) => bridgeDb.deleteFrom("kb_links").where("id", "=", id);

export async function correctLink(c: LinkCorrection): Promise<CorrectionOutcome> {
  try {
    await versionsSnapshotRecord(c.orgId, "kb_links", c.linkId, c.who);
  } catch (e) {
    console.warn("[links] the version before a correction could not be kept", e);
  }
  if (c.now === "none") {
    await deleteLink(c.linkId).execute();
    return "deleted";
  }

  const [sourceId, targetId] = c.reverse ? [c.targetId, c.sourceId] : [c.sourceId, c.targetId];
  const existing = await findLink(sourceId, targetId, c.now);
  // The link already says this: removing it would lose it.
  if (existing === c.linkId) return "unchanged";
  if (existing) {
    await deleteLink(c.linkId).execute();
    return "merged";
  }

  const old = await bridgeDb
    .selectFrom("kb_links")
    .select(["source_document_id", "source_page"])
    .where("id", "=", c.linkId)
    .executeTakeFirst();
  if (!old) return "missing";

  const origin = c.origin || "user";
  const description = c.reverse ? `Reversed from "${c.was}": ${c.reason}` : `Corrected from ${c.was}: ${c.reason}`;
  await runStatementBatch([
    statementOf(
      insertLinkQuery({
        sourceId,
        targetId,
        type: c.now,
        origin,
        aiSuggested: origin !== "user",
        confirmedBy: c.userId ?? null,
        description: cut(description, 300),
        documentId: old.source_document_id ?? null,
        page: old.source_page ?? null,
      }),
    ),
    statementOf(deleteLink(c.linkId)),
  ]);
  return "replaced";
}
