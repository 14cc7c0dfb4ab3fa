// Upkeep of a machine's areas: areas that are one area under two slugs (a
// plural and its singular, a title) fold into one row, and references are
// rewritten to the slugs that exist. Each group changes in one transaction
// that applies only if none of its rows changed since they were read.
import { sql } from "kysely";

import { nowIso, parseTimestamp, runStatementBatch } from "../../foundation/data";
import { areaKey } from "./budgets";
import { areaSlug } from "./areaSlug";
import { areaSlugOfRow, isArea, isRoot, loadIndexRows, type IndexRow } from "./indexRows";
import { joinPending } from "./pending";
import { repairReferences } from "./references";
import { deleteOnceWrittenQuery, guardedUpdateQuery, returning, snapshotIndexRow, updateIndexRow } from "./rowWrites";

export interface UpkeepResult {
  renamed: number;
  merged: number;
  repaired: number;
  missing: string[];
}

const updatedAt = (r: IndexRow) => parseTimestamp(r.updated_at)?.getTime() ?? 0;

function foldedTexts(keeper: IndexRow, others: readonly IndexRow[]): { content: string; pending: string } {
  let content = keeper.content_md;
  for (const o of others) {
    const text = o.content_md.trim();
    if (text === "" || content.includes(text)) continue;
    content = content.trim() === "" ? o.content_md : `${content.trimEnd()}\n\n${o.content_md}`;
  }
  return { content, pending: joinPending(keeper.pending_additions_md, ...others.map((o) => o.pending_additions_md)) };
}

/** The keeper's update applies only while every other row of its group is as it was read. */
function unchangedOthers(query: ReturnType<typeof guardedUpdateQuery>, others: readonly IndexRow[]) {
  return others.reduce(
    (q, o) =>
      q.where(({ exists, selectFrom }) =>
        exists(selectFrom("knowledge_indexes as o").select(sql`1`.as("one")).where("o.id", "=", o.id).where("o.version", "=", o.version)),
      ),
    query,
  );
}

async function foldGroup(orgId: string, equipmentKey: string, key: string, group: IndexRow[], out: UpkeepResult): Promise<void> {
  const keeper = group.find((r) => r.index_key === key) ?? [...group].sort((a, b) => updatedAt(b) - updatedAt(a))[0]!;
  const others = group.filter((r) => r !== keeper);
  if (others.length === 0 && keeper.index_key === key) return;
  for (const r of group) await snapshotIndexRow(orgId, r.id);
  const { content, pending } = foldedTexts(keeper, others);
  const now = nowIso();
  const next = keeper.version + 1;
  const deletes = others.map((o) => returning(deleteOnceWrittenQuery(o.id, o.version, { id: keeper.id, updatedAt: now, version: next, indexKey: key })));
  let results: unknown[][];
  try {
    results = await runStatementBatch([
      returning(unchangedOthers(guardedUpdateQuery(keeper, { index_key: key, content_md: content, pending_additions_md: pending }, now), others)),
      ...deletes,
    ]);
  } catch (e) {
    console.warn(`[systemIndex] ${equipmentKey} ${key}: area upkeep deferred`, e);
    return;
  }
  if ((results[0] ?? []).length === 0) {
    console.warn(`[systemIndex] ${equipmentKey} ${key}: area upkeep deferred`);
    return;
  }
  if (keeper.index_key !== key) out.renamed++;
  out.merged += results.slice(1).filter((r) => r.length > 0).length;
}

async function repairMachine(orgId: string, equipmentKey: string, out: UpkeepResult): Promise<void> {
  const rows = await loadIndexRows(orgId, equipmentKey);
  const known = new Set(rows.filter(isArea).map(areaSlugOfRow));
  const missing = new Set<string>();
  for (const row of rows.filter((r) => isRoot(r) || isArea(r))) {
    if (!row.content_md.includes("[[index:")) continue;
    const repair = repairReferences(row.content_md, known, equipmentKey, { pinned: row.pinned_sections });
    repair.missing.forEach((m) => missing.add(m));
    if (repair.text === row.content_md) continue;
    await snapshotIndexRow(orgId, row.id);
    if (await updateIndexRow(row, { content_md: repair.text })) out.repaired += repair.repaired;
  }
  if (missing.size > 0) {
    console.info(`[systemIndex] ${equipmentKey}: references to areas not here (read as plain words): ${[...missing].join(", ")}`);
    out.missing.push(...missing);
  }
}

async function normalizeMachine(orgId: string, equipmentKey: string, rows: readonly IndexRow[], out: UpkeepResult): Promise<void> {
  const groups = new Map<string, IndexRow[]>();
  for (const r of rows.filter(isArea)) {
    const key = areaKey(areaSlug(areaSlugOfRow(r), equipmentKey));
    groups.set(key, [...(groups.get(key) ?? []), r]);
  }
  for (const [key, group] of groups) await foldGroup(orgId, equipmentKey, key, group, out);
  await repairMachine(orgId, equipmentKey, out);
}

/** Every machine of the space, or of every space, or one machine; each machine's failure is logged and the others go on. */
export async function normalizeIndexAreas(orgId?: string | null, equipmentKey?: string | null): Promise<UpkeepResult> {
  const out: UpkeepResult = { renamed: 0, merged: 0, repaired: 0, missing: [] };
  const machines = new Map<string, { orgId: string; key: string; rows: IndexRow[] }>();
  for (const r of await loadIndexRows(orgId, equipmentKey)) {
    const id = JSON.stringify([r.org_id, r.equipment_key]);
    const m = machines.get(id) ?? { orgId: r.org_id, key: r.equipment_key, rows: [] };
    m.rows.push(r);
    machines.set(id, m);
  }
  for (const m of machines.values()) {
    try {
      await normalizeMachine(m.orgId, m.key, m.rows, out);
    } catch (e) {
      console.warn(`[systemIndex] ${m.key}: area upkeep failed`, e);
    }
  }
  return out;
}
