// search_materials: the one ranked search over the space for the assistant,
// behind the retrieval gate, with the document sections that match when the
// stored knowledge does not, and the results that do not apply to the case
// marked and listed last.
import { retrievalGate } from "../../retrieval/retrievalGate";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { boundCaseScope, scopeWords } from "../caseScope";
import { matchDocumentSections } from "../materials/documentSections";
import { searchMaterials } from "../materials/searchMaterials";
import type { MaterialResult } from "../materials/materialSources";
import { TIER_LABEL, tierOf } from "../materials/tiers";
import { countArg, plural, textArg } from "./arguments";

const NAME = "search_materials";
export const MATERIALS_LIMIT = { default: 8, min: 1, max: 20 };

const HINT =
  "Nothing matched in the knowledge, your notes or cases, but document sections did: use read_document_region on the most relevant section.";

/** A result as the model reads it: its tier by label, and only the members it has. */
function shown(r: MaterialResult): Record<string, unknown> {
  const { tier, applies: _applies, ...rest } = r;
  return { tier: TIER_LABEL[tier], ...rest };
}

export async function searchMaterialsTool(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const query = textArg(args.query);
  if (!query) return toolFailure(NAME, "query is required");
  const gate = await retrievalGate(ctx, NAME, args);
  if (gate.refusal) return toolFailure(NAME, gate.refusal);

  const tier = tierOf(args.tier);
  const limit = countArg(args.limit, MATERIALS_LIMIT);
  const document = textArg(args.document);
  const cursor = textArg(args.cursor);
  const { scope } = await boundCaseScope(ctx);
  const found = await searchMaterials(ctx.orgId, query, { limit, cursor, tier, document, scope });
  const sections =
    !cursor && (tier === null || tier === "documented") ? await matchDocumentSections(ctx.orgId, query, document, limit) : [];

  const answer: Record<string, unknown> = {
    results: found.results.map(shown),
    document_sections: sections,
    total: found.total,
  };
  if (found.next_cursor) {
    answer.next_cursor = found.next_cursor;
    answer.note = `${found.total} matches; pass next_cursor as cursor for more.`;
  }
  if (found.results.length === 0 && sections.length > 0) answer.hint = HINT;
  if (gate.note) answer.gate_note = gate.note;
  const apart = found.results.filter((r) => r.applies === "does_not_apply").length;
  if (scope && apart > 0) {
    answer.scope_note =
      `${plural(apart, "result is", "results are")} for another generation or software than this case (${scopeWords(scope)}), ` +
      "marked DOES NOT APPLY and listed last. Do not use them for this machine without saying so.";
  }
  return toolSuccess(NAME, answer);
}
