// search_kb: the narrow knowledge lookup, most often inside one document,
// behind the retrieval gate. An error code is looked up literally; anything
// else by the hybrid search. Inside a case, results that do not hold for its
// generation or software are marked and listed last.
import { sql } from "kysely";

import { bridgeDb, inSpace, lookupCode, looksLikeCode, searchKnowledge, type KnowledgeHit } from "../../../foundation/data";
import { applicableFirst } from "../../../knowledge/families";
import { getSlotPaths } from "../../../knowledge/spine";
import { boundCaseScope, scopeWords } from "../../caseSearch/caseScope";
import { countArg, plural } from "../../caseSearch/tools/arguments";
import { retrievalGate } from "../../retrieval/retrievalGate";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { textArgument } from "../toolArguments";
import { nodeFacts, nodeRows, type NodeFacts } from "./nodeFacts";

const NAME = "search_kb";
export const KB_RESULTS = { default: 10, min: 1, max: Number.POSITIVE_INFINITY };
/** With a document named, this many times the limit is fetched, since the filter comes after the search. */
export const DOCUMENT_FETCH_FACTOR = 3;
export const LOOKUP_MAX = 100;
const EXCERPT_CHARS = 300;

const noDocument = (name: string) =>
  `No document matching "${name}". Results were NOT returned. Check the Uploaded Documents list in your context and retry with the exact filename, or omit document_name.`;

/** The space's documents whose stored or original file name holds the name, in any case. */
async function documentsNamed(space: string, name: string): Promise<Set<string>> {
  const rows = await bridgeDb
    .selectFrom("kb_documents")
    .select("id")
    .where((eb) => inSpace(eb, "org_id", space))
    .where((eb) =>
      eb.or([
        eb(sql`instr(lower(coalesce(original_name, '')), lower(${name}))`, ">", 0),
        eb(sql`instr(lower(coalesce(filename, '')), lower(${name}))`, ">", 0),
      ]),
    )
    .execute();
  return new Set(rows.map((r) => r.id));
}

export async function searchKb(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const gate = await retrievalGate(ctx, NAME, args);
  if (gate.refusal) return toolFailure(NAME, gate.refusal);
  const query = textArgument(args.query);
  if (query === "") return toolFailure(NAME, "Query is required");
  const limit = countArg(args.limit, KB_RESULTS);
  const documentName = textArgument(args.document_name);

  let documents: Set<string> | null = null;
  if (documentName) {
    documents = await documentsNamed(ctx.orgId, documentName);
    if (documents.size === 0) return toolFailure(NAME, noDocument(documentName));
  }
  const fetch = documents ? limit * DOCUMENT_FETCH_FACTOR : limit;
  let hits: KnowledgeHit[] = looksLikeCode(query)
    ? await lookupCode(query, ctx.orgId, Math.min(fetch, LOOKUP_MAX))
    : await searchKnowledge(query, fetch, undefined, ctx.orgId);
  if (documents) hits = hits.filter((h) => h.document_id !== null && documents.has(h.document_id)).slice(0, limit);

  const [rows, areas, { scope }] = await Promise.all([
    nodeRows(hits.map((h) => h.id)),
    getSlotPaths(ctx.orgId),
    boundCaseScope(ctx),
  ]);
  const results = hits.map((h) => {
    const row = rows.get(h.id);
    const facts: NodeFacts = row ? nodeFacts(row, scope) : { applies: "applies" };
    const slot = row?.spine_slot_id;
    return {
      applies: facts.applies,
      shown: {
        id: h.id,
        title: h.title,
        content: h.content.slice(0, EXCERPT_CHARS),
        node_type: h.node_type,
        score: h.score,
        source: h.source,
        document_id: h.document_id,
        machine_area: slot ? (areas.get(slot) ?? null) : null,
        valid_for: facts.valid_for ?? null,
        expert_statement: facts.expert_statement ?? null,
      },
    };
  });
  const ordered = applicableFirst(results, (r) => r.applies).map((r) => r.shown);
  const apart = results.filter((r) => r.applies === "does_not_apply").length;
  if (apart > 0 && scope) {
    return toolSuccess(NAME, {
      results: ordered,
      count: ordered.length,
      note: `${plural(apart, "result is", "results are")} for another generation or software than this case (${scopeWords(scope)}), marked DOES NOT APPLY and listed last.`,
    });
  }
  return toolSuccess(NAME, ordered);
}
