// A case record in memory, for the tests of what is made from one.
import type { Investigation } from "../model/caseTypes";

export function caseOf(parts: Partial<Investigation> = {}): Investigation {
  return {
    id: "case-1",
    orgId: "org",
    title: "Overlay drift on tool 3",
    status: "active",
    outcome: null,
    conclusion: "",
    header: {},
    findings: [],
    hypotheses: [],
    hypothesisIdsAssigned: false,
    steps: [],
    mechanismMap: null,
    classHistory: [],
    customSections: {},
    gateLog: [],
    calibration: null,
    parentId: null,
    createdBy: "u",
    addedBy: "u",
    createdAt: null,
    concludedAt: null,
    updatedAt: null,
    ...parts,
  };
}
