// The order of the case tab's sections under a workflow: the custom sections
// placed before the first built-in one, then each built-in section with the
// custom sections placed after it, then the conclusion with the rest, and
// last the stored entries of sections the workflow no longer has.
import type { CustomSections } from "../../../assistant/cases";
import { isBuiltInSection, type BuiltInSection, type CustomSection, type WorkflowProfile } from "../../../workflow/profile";
import { sectionOrder } from "../../../workflow/sectionOrder";

export type LaidOutSection =
  | { kind: "built-in"; key: BuiltInSection }
  | { kind: "custom"; section: CustomSection }
  | { kind: "orphan"; key: string };

export function caseLayout(profile: Pick<WorkflowProfile, "sections" | "section_order">, stored: CustomSections): LaidOutSection[] {
  const leading: LaidOutSection[] = [];
  const middle: LaidOutSection[] = [];
  const last: LaidOutSection[] = [];
  // Where the next custom section goes: before any built-in one, after the one just placed, or after the conclusion.
  let into = leading;
  for (const key of sectionOrder(profile)) {
    if (key === "conclusion") into = last;
    else if (isBuiltInSection(key)) {
      middle.push({ kind: "built-in", key });
      into = middle;
    } else {
      const section = profile.sections.find((s) => s.key === key);
      if (section) into.push({ kind: "custom", section });
    }
  }
  const known = new Set(profile.sections.map((s) => s.key));
  const orphans = Object.keys(stored)
    .filter((key) => !known.has(key) && (stored[key]?.length ?? 0) > 0)
    .map((key): LaidOutSection => ({ kind: "orphan", key }));
  return [...leading, ...middle, { kind: "built-in", key: "conclusion" }, ...last, ...orphans];
}
