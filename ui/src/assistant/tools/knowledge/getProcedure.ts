// get_procedure: a recorded procedure read for the case at hand, and only when
// it is this machine's and applies to its generation and software. Anything
// else is refused with what to do instead, so that no step is given from a
// procedure that does not fit the machine.
import { bridgeDb } from "../../../foundation/data";
import { onlyMachineKey, resolveMachineKey } from "../../cases";
import { boundCaseScope, scopeWords } from "../../caseSearch/caseScope";
import { hasValue } from "../../../knowledge/contract";
import { namesProcedure, searchKnowledgeNodes, type KnowledgeNodeHit } from "../../../knowledge/corrections";
import { appliesTo, machineScopeKeys, validForLine, validForNote, validForOf, type CaseScope } from "../../../knowledge/families";
import { machineComparable } from "../../../knowledge/machines";
import { collapse, cut, objectOf } from "../../../knowledge/text";
import { toolFailure, toolSuccess } from "../results";
import type { ToolArguments, ToolContext, ToolResult } from "../types";
import { argText } from "./toolArgs";

const TOOL = "get_procedure";
export const PROCEDURE_TYPES = ["procedure", "maintenance", "calibration"] as const;
const SEARCHED = 40;
const LISTED = 4;
const TEXT_CHARS = 3000;
const FIELDS = ["goal", "performed_by", "preconditions", "interlocks", "hazards", "downtime", "effort", "steps", "verification"] as const;
const NO_SCOPE: CaseScope = { generation: null, software: null };

function citationOf(hit: KnowledgeNodeHit): string {
  if (!hit.document_id) return "taught or written in Zelt, not from a document";
  const name = hit.document_name ?? "a document";
  if (hit.page_start === null) return name;
  return hit.page_end !== null && hit.page_end !== hit.page_start ? `${name} p.${hit.page_start}-${hit.page_end}` : `${name} p.${hit.page_start}`;
}

const applicabilityLine = (hit: KnowledgeNodeHit) => {
  const vf = validForOf(hit.metadata);
  return vf ? validForLine(vf) : null;
};

export async function getProcedure(args: ToolArguments, context: ToolContext): Promise<ToolResult> {
  const name = collapse(argText(args, "name"));
  if (!name) return toolFailure(TOOL, "name is required: the procedure, as the manual or the user calls it.");
  const found = await searchKnowledgeNodes(context.orgId, name, SEARCHED, { types: PROCEDURE_TYPES });
  if (found.length === 0)
    return toolFailure(
      TOOL,
      `No procedure matching "${name}" in the knowledge base. search_materials finds where a manual describes it; read_document_region reads it. Say so before suggesting any step without it.`,
    );

  const bound = await boundCaseScope(context);
  const given = argText(args, "machine");
  const machine = (given ? (await resolveMachineKey(context.orgId, given)).key : null) || bound.machine || context.equipmentKey || (await onlyMachineKey(context.orgId));
  const generation = argText(args, "generation");
  const scope: CaseScope | null = generation ? { generation, software: bound.scope?.software ?? null } : bound.scope;

  let kept = found;
  if (machine) {
    const keys = new Set(await machineScopeKeys(context.orgId, machine));
    kept = found.filter((h) => h.machine === null || keys.has(h.machine));
    if (kept.length === 0) {
      const others = found.slice(0, LISTED).map((h) => `${h.title} (${h.machine ?? "another machine"})`);
      return toolFailure(
        TOOL,
        `No procedure matching "${name}" for ${machine}; only for other machines: ${others.join("; ")}. Never use another machine's procedure: say so, and ask the user for this machine's, or search_materials in its documents.`,
      );
    }
  }

  const matches = kept.filter((h) => namesProcedure(name, h.title));
  if (matches.length === 0) {
    const closest = kept.slice(0, LISTED).map((h) => `"${h.title}"`);
    return toolFailure(
      TOOL,
      `No procedure named "${name}" is recorded${machine ? ` for ${machine}` : ""}. The closest: ${closest.join("; ")}. If one of them is what the user means, call get_procedure again with its exact name; otherwise say that no procedure is recorded, and give no steps from memory.`,
    );
  }
  if (!machine) {
    const machines = [...new Set(matches.map((h) => h.machine).filter((m): m is string => m !== null))];
    if (machines.length > 1)
      return toolFailure(TOOL, `Procedures named like "${name}" exist for several machines (${machines.join(", ")}). Ask which machine it is for, then call again with machine.`);
  }

  const first = matches[0]!;
  const versions = matches.filter((h) => machineComparable(h.title) === machineComparable(first.title));
  const verdicts = versions.map((v) => appliesTo(validForOf(v.metadata), scope ?? NO_SCOPE).verdict);
  let chosenAt = verdicts.indexOf("applies");
  if (chosenAt < 0) chosenAt = verdicts.indexOf("unknown");
  if (chosenAt < 0) {
    const lines = versions.map((v) => applicabilityLine(v) ?? "unrestricted");
    return toolFailure(
      TOOL,
      `No recorded version of "${first.title}" applies to ${scopeWords(scope ?? NO_SCOPE)}: ${lines.join("; ")}. Do not give its steps: ask the user which generation or software their machine has, or which version they follow.`,
    );
  }
  const chosen = versions[chosenAt]!;
  const row = await bridgeDb.selectFrom("kb_nodes").select(["content", "metadata"]).where("id", "=", chosen.id).executeTakeFirst();
  if (!row) return toolFailure(TOOL, "That procedure no longer exists.");

  const metadata = objectOf(row.metadata);
  const fields: Record<string, unknown> = {};
  const notRecorded: string[] = [];
  for (const f of FIELDS) {
    if (hasValue(metadata[f])) fields[f] = metadata[f];
    else notRecorded.push(f);
  }
  const validFor = validForNote(metadata, scope ?? NO_SCOPE);
  const notes: string[] = [];
  if (notRecorded.includes("interlocks") || notRecorded.includes("hazards"))
    notes.push("Its interlocks or hazards are not recorded: read them in the cited pages before any step on the machine.");
  if (verdicts[chosenAt] === "unknown" && scope)
    notes.push("Whether this version fits this machine is not known: confirm its generation or software with the user before any step.");
  if (given && bound.machine && machine !== bound.machine)
    notes.push(`This is the procedure for ${machine}, not for the case's machine (${bound.machine}).`);
  notes.push("Steps on the machine follow the cited procedure; quote it, and remind the user to verify against the original.");

  return toolSuccess(TOOL, {
    procedure: chosen.title,
    kind: chosen.node_type,
    citation: citationOf(chosen),
    ...(validFor ? { valid_for: validFor.note } : {}),
    fields,
    ...(notRecorded.length > 0 ? { not_recorded: notRecorded } : {}),
    text: cut(row.content ?? "", TEXT_CHARS),
    other_versions: versions.filter((v) => v !== chosen).map((v) => {
      const line = applicabilityLine(v);
      return line ? `${v.title} [${line}]` : v.title;
    }),
    also_matching: matches.filter((h) => !versions.includes(h)).slice(0, LISTED).map((h) => h.title),
    note: notes.join(" "),
    status_line: `Procedure: ${cut(chosen.title, 60)}`,
  });
}
