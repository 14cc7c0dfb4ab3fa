// The eight output schemas, as the forced "emit" tool's input schema. The
// required lists are what every caller relies on; caps the schema check does
// not enforce still tell the model the limit.
import { CANONICAL_LINK_TYPES, DOCUMENT_NATURES, EXTRACTED_NODE_TYPES, SECTION_KINDS, STUB_TYPES } from "./vocabularies";

type Schema = Record<string, unknown>;

const text: Schema = { type: "string" };
const textOrNull: Schema = { type: ["string", "null"] };
const integer: Schema = { type: "integer" };
const number: Schema = { type: "number" };
const boolean: Schema = { type: "boolean" };
const anyObject: Schema = { type: "object" };
const texts: Schema = { type: "array", items: text };
const oneOf = (values: readonly string[]): Schema => ({ type: "string", enum: [...values] });
const linkType = oneOf(CANONICAL_LINK_TYPES);

const object = (properties: Record<string, Schema>, required: string[] = []): Schema => ({
  type: "object",
  ...(required.length > 0 ? { required } : {}),
  properties,
});
const list = (items: Schema, maxItems?: number): Schema => ({ type: "array", ...(maxItems !== undefined ? { maxItems } : {}), items });

const identity = object({ vendor: textOrNull, equipment: textOrNull, model: textOrNull, doc_version: textOrNull });

export const SKIM_WINDOW_SCHEMA = object(
  {
    identity_guess: identity,
    sections: list(
      object({ title: text, page_start: integer, page_end: integer, kind: oneOf(SECTION_KINDS) }, ["title", "page_start", "page_end", "kind"]),
    ),
    notable: texts,
    question_candidates: list(object({ question: text, options: texts, about_page: integer }, ["question"])),
    stubs: list(object({ name: text, entity_type: oneOf(STUB_TYPES) }, ["name", "entity_type"])),
  },
  ["sections", "notable", "question_candidates", "stubs"],
);

export const SKIM_SYNTHESIS_SCHEMA = object(
  {
    identity,
    equipment_key: text,
    skim_summary: text,
    clarify_questions: list(object({ question: text, options: texts }, ["question"]), 3),
    placement: object({
      machine_key: textOrNull,
      ambiguous_machines: texts,
      nature: oneOf(DOCUMENT_NATURES),
      topics: text,
      anchor_node_ids: list(text, 15),
    }),
    entity_stubs: list(object({ name: text, entity_type: oneOf(STUB_TYPES), description: text }, ["name", "entity_type"]), 120),
  },
  ["identity", "equipment_key", "skim_summary", "clarify_questions", "entity_stubs"],
);

export const DEEP_READ_SCHEMA = object(
  {
    nodes: list(
      object(
        {
          title: text,
          node_type: oneOf(EXTRACTED_NODE_TYPES),
          content: text,
          content_format: oneOf(["markdown", "table", "json"]),
          confidence: number,
          source_page_start: integer,
          source_page_end: integer,
          metadata: anyObject,
        },
        ["title", "node_type", "content", "confidence", "source_page_start", "source_page_end"],
      ),
    ),
    figures: list(
      object({ page: integer, caption: text, what_it_shows: text, key_values: texts, referenced_entities: texts }, ["page", "caption", "what_it_shows"]),
      10,
    ),
    enrichments: list(
      object(
        {
          node_id: text,
          fill: anyObject,
          links: list(object({ source_id: text, target_id: text, link_type: linkType, description: text }, ["source_id", "target_id", "link_type"]), 5),
          evidence: text,
          verdict: oneOf(["confirms", "contradicts"]),
        },
        ["node_id"],
      ),
      12,
    ),
    links: list(object({ source_title: text, target_title: text, link_type: linkType, description: text }, ["source_title", "target_title", "link_type"])),
  },
  ["nodes", "links"],
);

export const MERGE_REVIEW_SCHEMA = object(
  {
    decisions: list(
      object({ a_id: text, b_id: text, same_entity: boolean, canonical: oneOf(["a", "b"]), reason: text }, ["a_id", "b_id", "same_entity", "canonical", "reason"]),
    ),
  },
  ["decisions"],
);

export const LINK_PROPOSAL_SCHEMA = object(
  {
    links: list(
      object({ source_id: text, target_id: text, link_type: linkType, rationale: text, confidence: number }, ["source_id", "target_id", "link_type", "rationale", "confidence"]),
    ),
  },
  ["links"],
);

export const NODE_FILING_SCHEMA = object({ assignments: list(object({ node_id: text, slot_id: textOrNull }, ["node_id", "slot_id"])) }, ["assignments"]);

export const SPINE_PATCH_SCHEMA = object(
  {
    ops: list(
      object(
        {
          op: oneOf(["add", "move", "merge", "update_coverage"]),
          parent_id: textOrNull,
          title: text,
          kind: oneOf(["subsystem", "component", "mechanism"]),
          slot_id: text,
          new_parent_id: text,
          into_slot_id: text,
          coverage: oneOf(["stub", "documented"]),
        },
        ["op"],
      ),
    ),
    summaries: list(object({ slot_id: text, summary: text }, ["slot_id", "summary"])),
  },
  ["ops", "summaries"],
);

export const INDEX_MERGE_SCHEMA = object(
  {
    index_md: text,
    spill: list(object({ area_slug: text, title: text, content_md: text }, ["area_slug", "title", "content_md"]), 8),
  },
  ["index_md"],
);
