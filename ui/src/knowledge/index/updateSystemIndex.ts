// A read document's additions merged into its machine's root: the model
// merges, spills go to areas, an over-long root sheds sections, and whatever
// could not be merged waits on the row; nothing is lost on failure.
import { buildTaughtContext } from "../teaching/taughtContext";
import { bridgeDb } from "../../foundation/data";
import { buildAdditionsMd, type AdditionSection, type DocumentIdentity, type EntityStub } from "./additions";
import { ROOT_KEY } from "./budgets";
import { stripReadingCoverage } from "./coverage/stripReadingCoverage";
import { disposeIntoArea } from "./disposeIntoArea";
import { areaSlugOfRow, loadAreas, loadRoot, type IndexRow } from "./indexRows";
import { isTooLargeFailure, mergeIndex, type MergedIndex } from "./indexMerge";
import { machineNameForMerge } from "./machineNames";
import { moveRootOverflow } from "./moveRootOverflow";
import { normalizeIndexAreas } from "./normalizeIndexAreas";
import { joinPending } from "./pending";
import { ensureReferenceLine } from "./references";
import { replayStaleIndexRows } from "./replayStaleIndexRows";
import { insertIndexRow, markIndexStale, updateIndexRow } from "./rowWrites";

/** The skim synthesis' fields the index uses. */
export interface IndexSynthesis {
  identity?: DocumentIdentity | null;
  skim_summary?: string | null;
  entity_stubs?: readonly EntityStub[] | null;
}

export interface SystemIndexUpdate {
  orgId: string;
  equipmentKey: string;
  documentId: string;
  synth: IndexSynthesis;
  docName: string;
  pageCount?: number | null;
  sections?: readonly AdditionSection[];
}

const RETRY_LINES = 3;

async function registeredName(orgId: string, equipmentKey: string): Promise<string | null> {
  const row = await bridgeDb
    .selectFrom("equipment_registry")
    .select("display_name")
    .where("org_id", "=", orgId)
    .where("equipment_key", "=", equipmentKey)
    .executeTakeFirst();
  return row?.display_name ?? null;
}

/** Queues the additions on the root, making an empty stale root when the machine has none yet. */
async function queueOnRoot(u: SystemIndexUpdate, root: IndexRow | null, text: string, name: string): Promise<void> {
  if (root) {
    await markIndexStale(root, text);
    return;
  }
  try {
    const made = await insertIndexRow({ orgId: u.orgId, equipmentKey: u.equipmentKey, indexKey: ROOT_KEY, title: name, displayName: name, contentMd: "", stale: 1, pendingMd: joinPending(text) });
    if (!made) {
      const again = await loadRoot(u.orgId, u.equipmentKey);
      if (again) await markIndexStale(again, text);
    }
  } catch (e) {
    console.warn("[systemIndex] could not queue additions", e);
  }
}

/** Answers the cost of every model call made. */
export async function updateSystemIndex(u: SystemIndexUpdate): Promise<number> {
  const root = await loadRoot(u.orgId, u.equipmentKey);
  const pinned = root?.pinned_sections ?? [];
  let additions = buildAdditionsMd({
    docName: u.docName,
    pageCount: u.pageCount,
    identity: u.synth.identity,
    summary: u.synth.skim_summary,
    sections: u.sections,
    stubs: u.synth.entity_stubs ?? [],
  });
  if (!root) {
    const taught = (await buildTaughtContext(u.orgId, u.equipmentKey)).text;
    if (taught !== "") additions = `${additions}\n${taught}`;
  }

  const oldPending = root?.pending_additions_md ?? "";
  const areas = (await loadAreas(u.orgId, u.equipmentKey)).map((a) => ({ slug: areaSlugOfRow(a), title: a.title }));
  const name = machineNameForMerge({
    registeredName: await registeredName(u.orgId, u.equipmentKey),
    rootDisplayName: root?.display_name,
    identity: u.synth.identity,
    machineKey: u.equipmentKey,
  });
  const ask = (additionsMd: string) =>
    mergeIndex({
      document_id: u.documentId,
      current_index_md: root?.content_md ?? "",
      pinned_sections: pinned,
      additions_md: additionsMd,
      existing_areas: areas,
      machine_name: name,
    });

  let merged: MergedIndex;
  let keptAside = "";
  try {
    merged = await ask(joinPending(oldPending, additions));
  } catch (first) {
    if (!isTooLargeFailure(first)) {
      await queueOnRoot(u, root, additions, name);
      throw first;
    }
    try {
      merged = await ask(additions.split("\n").slice(0, RETRY_LINES).join("\n"));
      keptAside = oldPending;
    } catch (second) {
      await queueOnRoot(u, root, additions, name);
      throw second;
    }
  }

  let cost = merged.cost;
  let text = stripReadingCoverage(merged.indexMd, pinned);
  const failedSpills: string[] = [];
  for (const spill of merged.spill) {
    try {
      const area = await disposeIntoArea(u.orgId, u.equipmentKey, spill, { documentId: u.documentId });
      cost += area.cost;
      text = ensureReferenceLine(text, area.slug, area.title, u.equipmentKey);
    } catch (e) {
      console.warn("[systemIndex] spill disposal failed; queued for replay", e);
      failedSpills.push(`## ${spill.title}\n${spill.content_md}`);
    }
  }
  text = await moveRootOverflow(u.orgId, u.equipmentKey, text, pinned);

  const pending = joinPending(keptAside, ...failedSpills);
  const written = { content_md: text, display_name: name, title: name, stale: pending === "" ? 0 : 1, pending_additions_md: pending };
  if (root) {
    // Another writer changed the root meanwhile: this document's additions wait for the next merge.
    if (!(await updateIndexRow(root, written))) await markIndexStale(root, joinPending(additions, ...failedSpills));
  } else {
    const made = await insertIndexRow({ orgId: u.orgId, equipmentKey: u.equipmentKey, indexKey: ROOT_KEY, title: name, displayName: name, contentMd: text, stale: written.stale, pendingMd: pending });
    // A root made meanwhile by another reading: queue rather than overwrite.
    if (!made) await queueOnRoot(u, null, joinPending(additions, ...failedSpills), name);
  }

  cost += await replayStaleIndexRows(u.orgId, u.equipmentKey, root?.id ?? null);
  try {
    await normalizeIndexAreas(u.orgId, u.equipmentKey);
  } catch (e) {
    console.warn(`[systemIndex] ${u.equipmentKey}: area upkeep after the update failed`, e);
  }
  return cost;
}
