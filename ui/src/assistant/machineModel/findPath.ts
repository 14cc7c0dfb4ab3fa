// A chain of links of any type from one entity to another, found breadth
// first, each step written as an arrow along or against its link.
import { placeholders, readLinks } from "./linkRows";

export const PATH_LEVELS = 8;
export const PATH_LINKS_PER_LEVEL = 400;

interface Step {
  from: string;
  label: string;
}

/** The labels of the steps from the start to the target, or null when no chain joins them. */
export async function pathBetween(space: string, fromId: string, toId: string): Promise<string[] | null> {
  if (fromId === toId) return [];
  const reachedBy = new Map<string, Step | null>([[fromId, null]]);
  let level = [fromId];
  for (let d = 1; d <= PATH_LEVELS && level.length > 0; d++) {
    const links = await readLinks(space, {
      where: `l.source_node_id IN (${placeholders(level)}) OR l.target_node_id IN (${placeholders(level)})`,
      params: [...level, ...level],
      limit: PATH_LINKS_PER_LEVEL,
    });
    const inLevel = new Set(level);
    const next: string[] = [];
    for (const link of links) {
      const along = inLevel.has(link.source) && !reachedBy.has(link.target);
      const against = !along && inLevel.has(link.target) && !reachedBy.has(link.source);
      if (!along && !against) continue;
      const [from, to] = along ? [link.source, link.target] : [link.target, link.source];
      const label = along
        ? `${link.sourceTitle} -[${link.type}]-> ${link.targetTitle}`
        : `${link.targetTitle} <-[${link.type}]- ${link.sourceTitle}`;
      reachedBy.set(to, { from, label });
      if (to === toId) return stepsTo(toId, reachedBy);
      next.push(to);
    }
    level = next;
  }
  return null;
}

function stepsTo(target: string, reachedBy: ReadonlyMap<string, Step | null>): string[] {
  const labels: string[] = [];
  for (let step = reachedBy.get(target); step; step = reachedBy.get(step.from)) labels.unshift(step.label);
  return labels;
}
