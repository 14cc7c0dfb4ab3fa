// A stored case row read into the record the tools and views use.
import { parseGateLog } from "../../retrieval/gateLog";
import { readHeader } from "../model/header";
import type { Investigation } from "../model/caseTypes";
import {
  parseCustomSections,
  readCalibration,
  readClassHistory,
  readFindings,
  readHypotheses,
  readMechanismMap,
  readSteps,
} from "../model/readMembers";

/** The row as the query builder answers a whole-row select of `investigations`. */
export interface StoredCase {
  id: string;
  org_id: string | null;
  title: string | null;
  status: string | null;
  outcome: string | null;
  outcome_notes: string | null;
  reasoning_chain: unknown;
  evidence: unknown;
  suggested_steps: unknown;
  mechanism_map: unknown;
  hypothesis_class_history: unknown;
  custom_sections: unknown;
  gate_log: unknown;
  header: unknown;
  calibration: unknown;
  parent_id: string | null;
  created_by: string | null;
  added_by: string | null;
  created_at: string | null;
  concluded_at: string | null;
  updated_at: string | null;
}

export function readCase(row: StoredCase): Investigation {
  const findings = readFindings(row.evidence);
  const { hypotheses, idsAssigned } = readHypotheses(row.reasoning_chain, findings);
  return {
    id: row.id,
    orgId: row.org_id ?? "",
    title: row.title ?? "",
    status: row.status ?? "active",
    outcome: row.outcome ?? null,
    conclusion: row.outcome_notes ?? "",
    header: readHeader(row.header),
    findings,
    hypotheses,
    hypothesisIdsAssigned: idsAssigned,
    steps: readSteps(row.suggested_steps),
    mechanismMap: readMechanismMap(row.mechanism_map),
    classHistory: readClassHistory(row.hypothesis_class_history),
    customSections: parseCustomSections(row.custom_sections),
    gateLog: parseGateLog(row.gate_log),
    calibration: readCalibration(row.calibration),
    parentId: row.parent_id ?? null,
    createdBy: row.created_by ?? null,
    addedBy: row.added_by ?? null,
    createdAt: row.created_at ?? null,
    concludedAt: row.concluded_at ?? null,
    updatedAt: row.updated_at ?? null,
  };
}
