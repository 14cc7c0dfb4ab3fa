// The order of a case's sections under a profile. A stored order may name
// sections that are gone or miss ones added later: every built-in section
// appears once whatever it says, and every custom section too.
import { BUILT_IN_SECTIONS, type WorkflowProfile } from "./profile";

export function sectionOrder(profile: Pick<WorkflowProfile, "sections" | "section_order">): string[] {
  const custom = profile.sections.map((s) => s.key);
  const known = new Set<string>([...BUILT_IN_SECTIONS, ...custom]);
  const order: string[] = [];
  const add = (key: string) => {
    if (!order.includes(key)) order.push(key);
  };
  for (const key of profile.section_order) if (known.has(key)) add(key);
  for (const key of BUILT_IN_SECTIONS) if (key !== "evidence_grid") add(key);
  if (!order.includes("evidence_grid")) {
    // The grid links findings to hypotheses, so it reads best just above them.
    const at = order.indexOf("hypotheses");
    if (at >= 0) order.splice(at, 0, "evidence_grid");
    else order.push("evidence_grid");
  }
  for (const key of custom) add(key);
  return order;
}
