// Searching knowledge, notes and cases, reading documents in depth, and walking
// the machine model.

import type { ToolText } from "./textTypes";

export const CASE_SEARCH_TOOL_TEXTS: Readonly<Record<string, ToolText>> = {
  search_materials: {
    description:
      "Search everything Zelt holds in one ranked list: document knowledge, facts the user taught, expert statements, lessons, the user's notes and past cases. Each result gives its tier, where it sits and why it matched; an expert statement names who said it and when; a fact restricted to some generations or software says so, and in a case it is marked DOES NOT APPLY when it is not for this machine. Matching document sections come alongside. Page with next_cursor. Hypotheses drive searches, not the reverse.",
    parameters: {
      query: { description: "Symptoms, error codes, component names, values" },
      limit: { description: "Results per page (default 8, max 20)" },
      tier: { description: "Only one tier", enum: ["documented", "taught", "expert", "lesson", "note", "case"] },
      document: { description: "Only a document or note path containing this" },
      cursor: { description: "next_cursor of the previous page" },
      lookup: {
        description:
          "In a case before its mechanism map: the plain lookup this answers (a spec, a value, where something is) when it is not diagnosing the case. It runs and is logged on the case.",
      },
    },
  },
  search_investigations: {
    description:
      "Find cases, open and resolved, by words in their title, hypothesis, conclusion, findings and header, each with status, outcome and header. Filter by the header fields. Check before opening a case: continue an open match, or reopen a resolved one with open_investigation and its exact title. Never gated. Omit query for the most recent cases.",
    parameters: {
      query: { description: "Symptom, component, error code, machine; omit for recent cases" },
      limit: { description: "Max results (default 10, max 25)" },
      equipment_key: { description: "Only cases on this machine (its key or name)" },
      subsystem: { description: "Only cases whose subsystem contains this" },
      customer: { description: "Only cases whose customer contains this" },
      generation: { description: "Only cases on exactly this generation" },
      resolution_class: {
        description: "Only cases resolved this way",
        enum: ["replaced_part", "adjusted_setting", "software_change", "maintenance", "procedure_change", "external_cause", "no_fault_found", "other"],
      },
      status: { description: "open or resolved", enum: ["open", "resolved"] },
    },
  },
  get_document_map: {
    description:
      "A document's sections with page ranges and kinds, and how far it was read in depth. Use it to pick a range for read_document_region.",
    parameters: {
      document: { description: "Document file name or id" },
    },
  },
  read_document_region: {
    description:
      "Read a page range of a document in depth: the stored knowledge at once when already read, else Zelt reads it now (a few seconds) and keeps it.",
    parameters: {
      document: { description: "Document file name or id" },
      page_start: { description: "First page, 1-based" },
      page_end: { description: "Last page, inclusive" },
      section_title: { description: "Section name, for provenance" },
    },
  },
  get_index_area: {
    description:
      "Fetch the detail behind a \"[[index:<slug>]]\" line of a machine overview (specs, error families, procedures), or with area_slug \"root\" the machine's overview itself.",
    parameters: {
      area_slug: { description: "Slug from the reference line, or \"root\" for the overview" },
      equipment_key: { description: "Machine key; omit when there is one machine" },
    },
  },
  find_related: {
    description:
      "Walk the machine model from an entity: what it contains, connects to, supplies, controls, depends on. Depth 1 by default.",
    parameters: {
      entity: { description: "Name or id to start from" },
      link_type: { description: "Relation filter, e.g. connects_to" },
      depth: { description: "Depth 1-3 (default 1)" },
    },
  },
  traverse_causal: {
    description:
      "Walk only causal links from an entity (causes, mitigates, requires, controls, depends on, measured by), each hop with its rationale and where it was read. The failure-chain primitive for verifying hypothesised chains; a thin or inferred-only walk says so.",
    parameters: {
      entity: { description: "Name or id to start from" },
      direction: {
        description: "downstream (what it affects), upstream (what affects it) or both (default)",
        enum: ["downstream", "upstream", "both"],
      },
      depth: { description: "Depth 1-3 (default 2)" },
    },
  },
  find_path: {
    description:
      "Connection chains between two entities in the machine model, e.g. how a sensor reaches an actuator: \"what breaks if X fails\".",
    parameters: {
      from_entity: { description: "Start (name or id)" },
      to_entity: { description: "Target (name or id)" },
    },
  },
  upstream_causes: {
    description:
      "Every cause in the machine model that can reach a symptom, documented or inferred, each with its chain and where it was read, grouped by mechanism class. In a case it names the classes the mechanism map left out: check the map against it after mapping. The grouping is from names, a guide, not a fact.",
    parameters: {
      symptom: {
        description:
          "The observed effect by its exact name in the machine model (an error code, a defect, a reading); a miss lists the closest names",
      },
      depth: { description: "How many links back, 1-4 (default 2)" },
    },
  },
  predict: {
    description:
      "What else a hypothesized cause should produce, found walking the machine model downstream: the observable effects first, with how to see each (its own reading or the sensor that measures it). Each is a falsification test: an expected effect clearly absent argues against the hypothesis.",
    parameters: {
      cause: {
        description:
          "What the hypothesis blames, by its exact name in the machine model (a part, a setting, a condition); a miss lists the closest names",
      },
      hypothesis: {
        description: "The hypothesis id it tests (H1, H2...), named again in the result so the tests stay tied to it",
      },
      depth: { description: "How many links on, 1-4 (default 2)" },
    },
  },
  get_procedure: {
    description:
      "A procedure from the knowledge base by name, with its typed fields: goal, who may perform it, preconditions, interlocks, hazards, downtime, steps and how to verify, and the fields it does not record. Says whether it applies to the case's generation and software, and names the versions for others. Read it before suggesting any step on the machine, above all one that touches high voltage, vacuum or venting.",
    parameters: {
      name: { description: "The procedure, as the manual or the user calls it" },
      generation: { description: "The generation it is for; defaults to the case header" },
      machine: { description: "The machine it is for (key or name); defaults to the case's, or the only one" },
    },
  },
};
