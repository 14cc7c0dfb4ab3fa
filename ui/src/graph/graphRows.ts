// The five reads the graph is built from, all of one space and all at once.
// Texts are cut to the 200 characters a node keeps in the database, so a
// large space does not carry every node's whole content into the page.
import { sql } from "kysely";

import { bridgeDb, inSpace } from "../foundation/data";

const SUMMARY_CHARS = 200;
const opening = (column: string) => sql<string | null>`substr(${sql.ref(column)}, 1, ${SUMMARY_CHARS})`;

export interface KnowledgeRow {
  id: string;
  title: string;
  node_type: string | null;
  status: string | null;
  confidence: number | null;
  document_id: string | null;
  ontology_node_id: string | null;
  source_section: string | null;
  summary: string | null;
}

export interface MachineRow {
  id: string;
  name: string;
  parent_id: string | null;
  node_type: string | null;
  summary: string | null;
}

export interface CaseRow {
  id: string;
  title: string;
  status: string | null;
  confidence: number | null;
  equipment_instance_id: string | null;
  summary: string | null;
}

export interface LinkRow {
  source_node_id: string;
  target_node_id: string;
  link_type: string | null;
  ai_suggested: boolean | null;
}

export interface CaseLinkRow {
  investigation_id: string;
  entity_id: string;
  link_role: string | null;
}

export interface GraphRows {
  knowledge: KnowledgeRow[];
  machines: MachineRow[];
  cases: CaseRow[];
  links: LinkRow[];
  caseLinks: CaseLinkRow[];
}

const knowledgeRows = (space: string) =>
  bridgeDb
    .selectFrom("kb_nodes")
    .select(["id", "title", "node_type", "status", "confidence", "document_id", "ontology_node_id", "source_section"])
    .select(opening("content").as("summary"))
    .where((eb) => inSpace(eb, "org_id", space))
    .where("status", "in", ["approved", "edited"])
    .where((eb) => eb.or([eb("node_type", "is", null), eb("node_type", "!=", "figure")]))
    .execute();

const machineRows = (space: string) =>
  bridgeDb
    .selectFrom("ontology_nodes")
    .select(["id", "name", "parent_id", "node_type"])
    .select(opening("description").as("summary"))
    .where((eb) => inSpace(eb, "org_id", space))
    .where("ontology_type", "=", "equipment")
    .execute();

const caseRows = (space: string) =>
  bridgeDb
    .selectFrom("investigations")
    .select(["id", "title", "status", "confidence", "equipment_instance_id"])
    .select(opening("hypothesis").as("summary"))
    .where((eb) => inSpace(eb, "org_id", space))
    .execute();

const linkRows = (space: string) =>
  bridgeDb
    .selectFrom("kb_links as l")
    .innerJoin("kb_nodes as n", "n.id", "l.source_node_id")
    .select(["l.source_node_id", "l.target_node_id", "l.link_type", "l.ai_suggested"])
    .where((eb) => inSpace(eb, "n.org_id", space))
    .execute();

const caseLinkRows = (space: string) =>
  bridgeDb
    .selectFrom("investigation_links as il")
    .innerJoin("investigations as i", "i.id", "il.investigation_id")
    .select(["il.investigation_id", "il.entity_id", "il.link_role"])
    .where((eb) => inSpace(eb, "i.org_id", space))
    .execute();

export async function readGraphRows(space: string): Promise<GraphRows> {
  const [knowledge, machines, cases, links, caseLinks] = await Promise.all([
    knowledgeRows(space),
    machineRows(space),
    caseRows(space),
    linkRows(space),
    caseLinkRows(space),
  ]);
  return { knowledge, machines, cases, links, caseLinks } as GraphRows;
}
