// record_statement: what a named person said, kept as an expert statement of
// its own, apart from what documents say. The card shows which machine it
// will be kept for and writes that machine into the call, so the approved run
// records it for the same machine whatever changes meanwhile.
import { getInvestigation, onlyMachineKey, resolveGateCase, resolveMachineKey } from "../../cases";
import { bridgeDb } from "../../../foundation/data";
import { registeredMachines } from "../../../knowledge/machines";
import { createStatement, parseStatementMeta, statementLabel, validateStatement, type Statement } from "../../../knowledge/statements";
import { toolFailure, toolSuccess } from "../results";
import type { ToolArguments, ToolContext, ToolPreview, ToolResult } from "../types";
import { argText, nodeArtifact } from "./toolArgs";

const TOOL = "record_statement";
const NO_MACHINE = "none";

export interface StatementMachine {
  /** The key, or null for no machine. */
  key: string | null;
  registered: boolean;
  description: string;
}

async function isRegistered(orgId: string, key: string): Promise<boolean> {
  return (await registeredMachines(orgId)).some((m) => m.equipmentKey === key);
}

/** The given machine, else the bound case's, else the conversation's, else the space's only one. */
async function chosenKey(args: ToolArguments, context: ToolContext): Promise<{ key: string | null; registered?: boolean }> {
  const given = argText(args, "machine");
  if (given.toLowerCase() === NO_MACHINE) return { key: null };
  if (given) {
    const resolved = await resolveMachineKey(context.orgId, given);
    return { key: resolved.key || null, registered: resolved.machine !== null };
  }
  const caseId = resolveGateCase(context);
  const caseMachine = caseId ? (await getInvestigation(caseId))?.header.equipment_key : undefined;
  if (caseMachine) return { key: caseMachine };
  if (context.equipmentKey) return { key: context.equipmentKey };
  return { key: await onlyMachineKey(context.orgId) };
}

export async function statementMachine(args: ToolArguments, context: ToolContext): Promise<StatementMachine> {
  const chosen = await chosenKey(args, context);
  if (!chosen.key) return { key: null, registered: false, description: "none, so no document will be checked against it" };
  const registered = chosen.registered ?? (await isRegistered(context.orgId, chosen.key));
  return {
    key: chosen.key,
    registered,
    description: registered ? chosen.key : `${chosen.key}, not a registered machine, so no document will be checked against it`,
  };
}

function validated(args: ToolArguments): Statement | string {
  const v = validateStatement({ person: args.person, date: args.date, claim: args.claim, context: args.context, confidence: args.confidence });
  return v.ok ? v.statement : v.message;
}

export async function checkRecordStatement(args: ToolArguments): Promise<string | null> {
  const s = validated(args);
  return typeof s === "string" ? s : null;
}

export async function recordStatementPreview(args: ToolArguments, context: ToolContext): Promise<ToolPreview | null> {
  const s = validated(args);
  if (typeof s === "string") return null;
  const machine = await statementMachine(args, context);
  // The approved run reads the machine from the call, so it records what this card shows.
  args.machine = machine.key ?? NO_MACHINE;
  return {
    kind: "text",
    title: `Record what ${s.person} said`,
    body: `"${s.claim}"\n${s.person}, ${s.stated_on}${s.context ? `\nContext: ${s.context}` : ""}`,
    details: [
      `Machine: ${machine.description}`,
      `Confidence: ${s.confidence}`,
      machine.registered
        ? "Kept as an expert statement, apart from what the documents say. A document about this machine that contradicts it is shown to you, never settled on its own."
        : "Kept as an expert statement, apart from what the documents say.",
    ],
    allowLabel: null,
  };
}

export async function recordStatement(args: ToolArguments, context: ToolContext): Promise<ToolResult> {
  const s = validated(args);
  if (typeof s === "string") return toolFailure(TOOL, s);
  const machine = await statementMachine(args, context);
  const id = await createStatement(context.orgId, s, machine.registered ? machine.key : null);
  const stored = await bridgeDb.selectFrom("kb_nodes").select("metadata").where("id", "=", id).executeTakeFirst();
  const label = stored ? statementLabel(parseStatementMeta(stored.metadata)) : `Expert: ${s.person}, ${s.stated_on}`;
  const followUp = machine.registered
    ? " A document read later that confirms or contradicts it is linked to it; a contradiction waits for the user under Settings, Knowledge quality."
    : ` Machine: ${machine.description}.`;
  return toolSuccess(TOOL, {
    recorded: true,
    id,
    label,
    machine: machine.key ?? NO_MACHINE,
    note: `Search shows it as "${label}".${followUp} To check it against what was already read, search_materials for its key terms.`,
    artifacts: [nodeArtifact(id, label)],
    status_line: "Expert statement recorded",
  });
}
