// A root still over budget after the merge sheds its last sections straight
// into the "overflow" area, without a model call; the root keeps a reference.
import { ROOT_BUDGET_CHARS } from "./budgets";
import { disposeIntoArea } from "./disposeIntoArea";
import { planRootOverflow } from "./overflow";
import { ensureReferenceLine } from "./references";
import { joinMdSections } from "./sections";

export const OVERFLOW_SLUG = "overflow";
export const OVERFLOW_TITLE = "More detail";

/** The root's text to store: within budget when the move worked, else as it was (logged). */
export async function moveRootOverflow(orgId: string, equipmentKey: string, text: string, pinned: readonly string[]): Promise<string> {
  if (text.length <= ROOT_BUDGET_CHARS) return text;
  const plan = planRootOverflow(text, pinned);
  if (plan.spilled.length === 0) return text;
  try {
    const area = await disposeIntoArea(
      orgId,
      equipmentKey,
      { area_slug: OVERFLOW_SLUG, title: OVERFLOW_TITLE, content_md: joinMdSections(plan.spilled) },
      { direct: true },
    );
    return ensureReferenceLine(plan.kept, area.slug, area.title, equipmentKey);
  } catch (e) {
    console.warn("[systemIndex] root overflow could not be moved; the root stays over budget", e);
    return text;
  }
}
