// Reading the machines' indexes, every row presented: the roots of a space,
// one machine's root, its rows, and its areas.
import { areaKey } from "./budgets";
import { areaSlug } from "./areaSlug";
import { isArea, isRoot, loadIndexRows, type IndexRow } from "./indexRows";
import { presentationContext, presentRow, type PresentedIndexRow } from "./presentRow";

/** `shown` presented against all the rows read (`all`), whose areas the references may name. */
async function presented(orgId: string, shown: readonly IndexRow[], all: readonly IndexRow[], equipmentKey?: string): Promise<PresentedIndexRow[]> {
  if (shown.length === 0) return [];
  const ctx = await presentationContext(orgId, all, shown.some(isRoot), equipmentKey);
  return shown.map((r) => presentRow(r, ctx));
}

const byText = (a: string, b: string) => a.localeCompare(b);

/** The space's roots, by display name. */
export async function listSystemIndexes(orgId: string): Promise<PresentedIndexRow[]> {
  const rows = await loadIndexRows(orgId);
  return (await presented(orgId, rows.filter(isRoot), rows)).sort((a, b) => byText(a.display_name, b.display_name) || byText(a.equipment_key, b.equipment_key));
}

export async function getSystemIndex(orgId: string, equipmentKey: string): Promise<PresentedIndexRow | null> {
  const rows = await loadIndexRows(orgId, equipmentKey);
  return (await presented(orgId, rows.filter(isRoot), rows, equipmentKey))[0] ?? null;
}

/** The root first, then the areas by title. */
export async function listIndexRows(orgId: string, equipmentKey: string): Promise<PresentedIndexRow[]> {
  const rows = await loadIndexRows(orgId, equipmentKey);
  const ordered = [...rows.filter(isRoot), ...rows.filter((r) => !isRoot(r)).sort((a, b) => byText(a.title, b.title) || byText(a.index_key, b.index_key))];
  return presented(orgId, ordered, rows, equipmentKey);
}

/** The areas of one machine, or of every machine of the space, by machine and title. */
export async function listIndexAreas(orgId: string, equipmentKey?: string): Promise<PresentedIndexRow[]> {
  const rows = await loadIndexRows(orgId, equipmentKey);
  const areas = rows.filter(isArea).sort((a, b) => byText(a.equipment_key, b.equipment_key) || byText(a.title, b.title) || byText(a.index_key, b.index_key));
  return presented(orgId, areas, rows, equipmentKey);
}

/** An area by its slug as given, then as a slug, then as a slug without the machine's words. */
export async function getIndexArea(orgId: string, equipmentKey: string, slug: string): Promise<PresentedIndexRow | null> {
  const rows = await loadIndexRows(orgId, equipmentKey);
  const tries = [areaKey(slug.trim()), areaKey(areaSlug(slug)), areaKey(areaSlug(slug, equipmentKey))];
  const row = tries.map((k) => rows.find((r) => r.index_key === k)).find((r) => r !== undefined);
  return row ? ((await presented(orgId, [row], rows, equipmentKey))[0] ?? null) : null;
}
