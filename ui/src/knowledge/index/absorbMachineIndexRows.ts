// A merged machine's index rows go to the machine it was merged into: rows
// the survivor lacks move, a second root is queued on the survivor's root, and
// areas both have are joined. Queueing or joining and the removal of the
// duplicate's row land together, so a failure loses no text.
import { bridgeDb, nowIso, runStatementBatch } from "../../foundation/data";
import { areaKey } from "./budgets";
import { areaSlug } from "./areaSlug";
import { areaSlugOfRow, isArea, isRoot, loadIndexRows, type IndexRow } from "./indexRows";
import { normalizeIndexAreas } from "./normalizeIndexAreas";
import { joinPending } from "./pending";
import { deleteOnceWrittenQuery, guardedUpdateQuery, queuePendingQuery, returning, snapshotIndexRow, updateIndexRow } from "./rowWrites";

async function absorbRoot(orgId: string, duplicateKey: string, row: IndexRow, canonicalRoot: IndexRow): Promise<void> {
  await snapshotIndexRow(orgId, row.id);
  const text = joinPending(row.content_md, row.pending_additions_md);
  if (text === "") {
    await bridgeDb.deleteFrom("knowledge_indexes").where("id", "=", row.id).where("version", "=", row.version).execute();
    return;
  }
  const now = nowIso();
  const [queued] = await runStatementBatch([
    returning(queuePendingQuery(canonicalRoot.id, `## Absorbed from merged machine ${duplicateKey}\n${text}`, now)),
    returning(deleteOnceWrittenQuery(row.id, row.version, { id: canonicalRoot.id, updatedAt: now })),
  ]);
  if ((queued ?? []).length === 0) throw new Error("The surviving machine's root is gone; the duplicate's root stays");
}

async function joinArea(orgId: string, row: IndexRow, target: IndexRow): Promise<void> {
  await snapshotIndexRow(orgId, target.id);
  await snapshotIndexRow(orgId, row.id);
  const content = [target.content_md, row.content_md].filter((t) => t.trim() !== "").join("\n\n");
  const pending = joinPending(target.pending_additions_md, row.pending_additions_md);
  const now = nowIso();
  const [applied] = await runStatementBatch([
    returning(guardedUpdateQuery(target, { content_md: content, pending_additions_md: pending, ...(pending !== "" ? { stale: 1 } : {}) }, now)),
    returning(deleteOnceWrittenQuery(row.id, row.version, { id: target.id, updatedAt: now, version: target.version + 1 })),
  ]);
  // Either row changed meanwhile: both stay as they were, for the next merge or upkeep.
  if ((applied ?? []).length === 0) throw new Error(`The area ${target.index_key} of the surviving machine changed meanwhile`);
}

export async function absorbMachineIndexRows(orgId: string, duplicateKey: string, canonicalKey: string): Promise<void> {
  if (duplicateKey === canonicalKey) return;
  const canonical = new Map((await loadIndexRows(orgId, canonicalKey)).map((r) => [r.index_key, r]));
  for (const row of await loadIndexRows(orgId, duplicateKey)) {
    try {
      if (isRoot(row)) {
        const root = canonical.get(row.index_key);
        if (root) await absorbRoot(orgId, duplicateKey, row, root);
        else if (await updateIndexRow(row, { equipment_key: canonicalKey })) canonical.set(row.index_key, { ...row, equipment_key: canonicalKey, version: row.version + 1 });
        continue;
      }
      if (!isArea(row)) {
        await updateIndexRow(row, { equipment_key: canonicalKey });
        continue;
      }
      const key = areaKey(areaSlug(areaSlugOfRow(row), canonicalKey));
      const target = canonical.get(key);
      if (target) {
        await joinArea(orgId, row, target);
        canonical.delete(key);
        // Read again: its version moved on.
        const fresh = (await loadIndexRows(orgId, canonicalKey)).find((r) => r.index_key === key);
        if (fresh) canonical.set(key, fresh);
      } else if (await updateIndexRow(row, { equipment_key: canonicalKey, index_key: key })) {
        canonical.set(key, { ...row, equipment_key: canonicalKey, index_key: key, version: row.version + 1 });
      }
    } catch (e) {
      console.warn(`[systemIndex] ${row.index_key} of ${duplicateKey} could not be absorbed into ${canonicalKey}; left in place`, e);
    }
  }
  try {
    await normalizeIndexAreas(orgId, canonicalKey);
  } catch (e) {
    console.warn(`[systemIndex] ${canonicalKey}: area upkeep after a merge failed`, e);
  }
}
