// What to read next: for each domain with no documentation yet, the kind of
// document that usually covers it.
import { listSpine } from "./spineSlots";

export interface DocumentSuggestion {
  domainTitle: string;
  suggestion: string;
}

const SUGGESTIONS: readonly [RegExp, string][] = [
  [/beam|optic|column|illumination/, "the hardware or column manual"],
  [/mechanic|stage|motion|handling/, "the mechanical or stage service manual"],
  [/vacuum|environment|gas/, "the vacuum and facilities manual"],
  [/electronic|control/, "the electrical or control system documentation"],
  [/physic|principle/, "a theory-of-operation or training document"],
  [/process|material/, "process specs or materials documentation"],
  [/software|dataprep|data/, "the software or dataprep manual"],
];

export function suggestionFor(domainTitle: string): string {
  const lower = domainTitle.toLowerCase();
  return SUGGESTIONS.find(([pattern]) => pattern.test(lower))?.[1] ?? `documentation covering ${lower}`;
}

export async function suggestNextDocuments(orgId: string, equipmentKey: string, count = 3): Promise<DocumentSuggestion[]> {
  return (await listSpine(orgId, equipmentKey))
    .filter((s) => s.kind === "domain" && s.coverage === "empty")
    .slice(0, count)
    .map((d) => ({ domainTitle: d.title, suggestion: suggestionFor(d.title) }));
}
