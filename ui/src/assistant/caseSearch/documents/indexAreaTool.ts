// get_index_area: the detail behind a reference line of a machine's System
// Index, or the overview itself, for the machine named or the only one.
import { getIndexArea, getSystemIndex, listIndexAreas, listSystemIndexes, nearestArea } from "../../../knowledge/index";
import type { PresentedIndexRow } from "../../../knowledge/index/presentRow";
import { slugOfKey } from "../../../knowledge/index/budgets";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { textArg } from "../tools/arguments";

const NAME = "get_index_area";
const STALE_NOTE = "This area may lag the newest document until its next update.";

type MachineChoice = { ok: true; key: string } | { ok: false; error: string };

function chooseMachine(roots: readonly PresentedIndexRow[], given: string): MachineChoice {
  if (!given) {
    if (roots.length === 1) return { ok: true, key: roots[0].equipment_key };
    const keys = roots.map((r) => r.equipment_key).join(", ") || "(none)";
    return { ok: false, error: `Multiple machines have indexes; pass equipment_key. Machines: ${keys}` };
  }
  const wanted = given.toLowerCase();
  const exact = roots.find((r) => r.equipment_key.toLowerCase() === wanted);
  if (exact) return { ok: true, key: exact.equipment_key };
  const containing = roots.filter((r) => r.equipment_key.toLowerCase().includes(wanted) || r.display_name.toLowerCase().includes(wanted));
  if (containing.length === 1) return { ok: true, key: containing[0].equipment_key };
  const listed = roots.map((r) => `${r.equipment_key} (${r.display_name})`).join(", ") || "(none)";
  return { ok: false, error: `No single machine matches "${given}". Machines with indexes: ${listed}` };
}

export async function getIndexAreaTool(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const slug = textArg(args.area_slug);
  if (!slug) return toolFailure(NAME, "area_slug is required");
  const choice = chooseMachine(await listSystemIndexes(ctx.orgId), textArg(args.equipment_key) || (ctx.equipmentKey ?? ""));
  if (!choice.ok) return toolFailure(NAME, choice.error);
  const key = choice.key;

  const lower = slug.toLowerCase();
  const area = lower === "root" ? null : await getIndexArea(ctx.orgId, key, slug);
  if (!area && (lower === "root" || lower === "overview")) {
    const root = await getSystemIndex(ctx.orgId, key);
    if (!root) return toolFailure(NAME, `${key} has no overview yet.`);
    return toolSuccess(NAME, { machine: key, area: "overview", title: root.display_name, content_md: root.content_md });
  }
  if (area) {
    return toolSuccess(NAME, {
      machine: key,
      area: slugOfKey(area.index_key),
      title: area.title,
      content_md: area.content_md,
      ...(area.stale ? { note: STALE_NOTE } : {}),
    });
  }
  const slugs = (await listIndexAreas(ctx.orgId, key)).map((a) => ({ slug: slugOfKey(a.index_key), title: a.title }));
  const near = nearestArea(slug, new Set(slugs.map((a) => a.slug)), key);
  const nearTitle = slugs.find((a) => a.slug === near)?.title;
  return toolFailure(
    NAME,
    [
      `No area "${slug}" for ${key}.`,
      ...(near ? [`Nearest: "${near}" (${nearTitle ?? near}).`] : []),
      `Available areas: ${slugs.map((a) => a.slug).join(", ") || "(none yet)"}`,
    ].join(" "),
  );
}
