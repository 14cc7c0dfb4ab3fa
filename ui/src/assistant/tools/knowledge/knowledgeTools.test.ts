import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { openCaseBench, registerMachine, type CaseBench } from "../../cases/testing/caseBench";
import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { insertDocument, insertLink, insertNode, insertRow, ME, signOut } from "../../../test/fixtures";
import { clearToolRegistry, confirmationChecks, toolHandlers } from "../registry";
import type { ToolArguments, ToolContext } from "../types";
import { registerKnowledgeToolHandlers } from "./registerKnowledgeToolHandlers";

let bench: CaseBench;
let db: Database;

beforeEach(() => {
  bench = openCaseBench();
  db = bench.db;
  registerKnowledgeToolHandlers();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  registerMachine(db, "acme", "Acme etcher");
  registerMachine(db, "pump", "Dry pump");
  insertDocument(db, { id: "manual", original_name: "Acme service manual.pdf", equipment_key: "acme" });
  insertDocument(db, { id: "pump-manual", original_name: "Pump manual.pdf", equipment_key: "pump" });
});
afterEach(() => {
  clearToolRegistry();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

/** A case bound to the conversation, with this header. */
function inCase(header: Record<string, string>): ToolContext {
  insertRow(db, "investigations", { id: "case-1", org_id: ME, title: "Pump trips", created_by: ME, header });
  return { ...bench.ctx, investigationId: "case-1" };
}

const procedure = (id: string, title: string, extra: Record<string, unknown> = {}) =>
  insertNode(db, { id, title, node_type: "procedure", document_id: "manual", content: `${title}: steps.`, source_page_start: 12, source_page_end: 14, ...extra });

const FULL = { goal: "Swap the pump", performed_by: "Field engineer", preconditions: ["Chamber vented"], interlocks: ["Door switch"], hazards: ["Hot surfaces"], downtime: "4 h", effort: "2 people", steps: ["Vent", "Unbolt", "Swap"], verification: "Leak check" };

describe("get_procedure", () => {
  it("reads the version that applies to the case, with its citation and fields", async () => {
    procedure("p-c", "Turbo pump replacement", { metadata: { ...FULL, valid_generations: ["C"] } });
    procedure("p-b", "Turbo Pump Replacement", { metadata: { ...FULL, valid_generations: ["B"] }, content: "B steps." });
    procedure("p-seal", "Turbo pump seal replacement");
    const data = await bench.ok("get_procedure", { name: "replacing the turbo pumps" }, inCase({ equipment_key: "acme", generation: "B" }));
    expect(data).toEqual({
      procedure: "Turbo Pump Replacement",
      kind: "procedure",
      citation: "Acme service manual.pdf p.12-14",
      valid_for: "only for generation B; applies to this case",
      fields: FULL,
      text: "B steps.",
      other_versions: ["Turbo pump replacement [generation C]"],
      also_matching: ["Turbo pump seal replacement"],
      note: "Steps on the machine follow the cited procedure; quote it, and remind the user to verify against the original.",
      status_line: "Procedure: Turbo Pump Replacement",
    });
  });

  it("refuses a procedure recorded only for another generation, listing its applicability", async () => {
    procedure("p-c", "Turbo pump replacement", { metadata: { valid_generations: ["C"] } });
    expect(await bench.refusal("get_procedure", { name: "turbo pump replacement" }, inCase({ equipment_key: "acme", generation: "B", software_version: "4.2" }))).toBe(
      'No recorded version of "Turbo pump replacement" applies to generation B, software 4.2: generation C. Do not give its steps: ask the user which generation or software their machine has, or which version they follow.',
    );
  });

  it("says what is not recorded and what is not known", async () => {
    procedure("p", "Turbo pump replacement", { metadata: { goal: "Swap", steps: ["Vent"], valid_software_from: "5.0" }, document_id: "manual", source_page_end: 12 });
    const data = await bench.ok("get_procedure", { name: "turbo pump replacement" }, inCase({ equipment_key: "acme", generation: "B" }));
    expect(data).toEqual(expect.objectContaining({ procedure: "Turbo pump replacement", citation: "Acme service manual.pdf p.12" }));
    expect(data.not_recorded).toEqual(["performed_by", "preconditions", "interlocks", "hazards", "downtime", "effort", "verification"]);
    expect(data).toMatchObject({ note: expect.stringContaining("Its interlocks or hazards are not recorded") });
  });

  it.each([
    [
      "only another machine's procedure",
      () => insertNode(db, { id: "p", title: "Pump swap", node_type: "maintenance", document_id: "pump-manual" }),
      { name: "pump swap" },
      'No procedure matching "pump swap" for acme; only for other machines: Pump swap (pump). Never use another machine\'s procedure: say so, and ask the user for this machine\'s, or search_materials in its documents.',
    ],
    [
      "no title naming it",
      () => procedure("p", "Turbo pump replacement"),
      { name: "turbo pump calibration" },
      'No procedure named "turbo pump calibration" is recorded for acme. The closest: "Turbo pump replacement". If one of them is what the user means, call get_procedure again with its exact name; otherwise say that no procedure is recorded, and give no steps from memory.',
    ],
    [
      "nothing at all",
      () => insertNode(db, { id: "f", title: "Turbo pump speed", node_type: "fact", document_id: "manual" }),
      { name: "turbo pump" },
      'No procedure matching "turbo pump" in the knowledge base. search_materials finds where a manual describes it; read_document_region reads it. Say so before suggesting any step without it.',
    ],
  ])("refuses %s", async (_story, setUp, args, refusal) => {
    setUp();
    expect(await bench.refusal("get_procedure", args, inCase({ equipment_key: "acme" }))).toBe(refusal);
  });

  it("asks which machine when procedures of several machines match and none is known", async () => {
    procedure("a", "Leak check");
    insertNode(db, { id: "b", title: "Leak check", node_type: "procedure", document_id: "pump-manual" });
    expect(await bench.refusal("get_procedure", { name: "leak check" })).toBe(
      'Procedures named like "leak check" exist for several machines (acme, pump). Ask which machine it is for, then call again with machine.',
    );
  });

  it("names the other machine, and an unknown verdict, when the machine argument is not the case's", async () => {
    insertNode(db, { id: "p", title: "Pump swap", node_type: "procedure", document_id: "pump-manual", metadata: { ...FULL, valid_software_from: "3.0" } });
    const data = await bench.ok("get_procedure", { name: "pump swap", machine: "dry pump" }, inCase({ equipment_key: "acme", generation: "B" }));
    expect(data.note).toBe(
      "Whether this version fits this machine is not known: confirm its generation or software with the user before any step. " +
        "This is the procedure for pump, not for the case's machine (acme). " +
        "Steps on the machine follow the cited procedure; quote it, and remind the user to verify against the original.",
    );
  });

  it("reads a correction in place of the procedure it corrects", async () => {
    procedure("p", "Leak check", { metadata: FULL });
    insertNode(db, { id: "c", title: "Leak check", node_type: "procedure", content: "Use helium.", metadata: FULL, verified_by_user: true });
    insertLink(db, { id: "l", source_node_id: "c", target_node_id: "p", link_type: "supersedes" });
    const data = await bench.ok("get_procedure", { name: "leak check" }, inCase({ equipment_key: "acme" }));
    expect(data).toMatchObject({ procedure: "Leak check", citation: "taught or written in Zelt, not from a document", text: "Use helium." });
  });
});

describe("record_statement", () => {
  const said = (extra: ToolArguments = {}): ToolArguments => ({ person: "Jane Doe (fab lead)", date: "2026-03-01", claim: "The purge valve sticks below 5 °C.", ...extra });
  const statement = () => db.prepare("SELECT id, title, content, json_extract(metadata, '$.equipment_key') AS machine, confidence FROM kb_nodes WHERE node_type = 'expert_statement'").get() as Record<string, unknown>;

  // The registry refuses blank required texts first; these are the handler's own checks, which a call that reaches it passes again.
  it.each([
    [{ person: " " }, "person is required: who said it (name and role, as the user gave it)."],
    [{ date: "" }, "date is required: when it was said (a date, or a month, as the user gave it)."],
    [{ claim: null }, "claim is required: what was said, as close to the words as the user gave them."],
    [{ confidence: "certain" }, "confidence must be one of: low, medium, high"],
  ])("refuses %j", async (extra, refusal) => {
    for (const table of [toolHandlers, confirmationChecks]) {
      const answer = await table.get("record_statement")!(said(extra), bench.ctx);
      expect(typeof answer === "string" ? answer : (answer as { error?: string }).error).toBe(refusal);
    }
    expect(statement()).toBeUndefined();
  });

  it("shows the machine on the card, writes it into the call, and records it for that machine when approved", async () => {
    const ctx = inCase({ equipment_key: "acme" });
    const card = await bench.call("record_statement", said({ context: "After the winter shutdown", confidence: "high" }), ctx);
    expect(card.confirmation).toEqual({
      action: "record_statement",
      fields: { ...said(), context: "After the winter shutdown", confidence: "high", machine: "acme" },
      preview: {
        kind: "text",
        title: "Record what Jane Doe (fab lead) said",
        body: '"The purge valve sticks below 5 °C."\nJane Doe (fab lead), 2026-03-01\nContext: After the winter shutdown',
        details: [
          "Machine: acme",
          "Confidence: high",
          "Kept as an expert statement, apart from what the documents say. A document about this machine that contradicts it is shown to you, never settled on its own.",
        ],
        allowLabel: null,
      },
    });
    // The case moves to another machine before the user approves: the card's machine holds.
    db.prepare("UPDATE investigations SET header = '{\"equipment_key\":\"pump\"}'").run();
    const answer = await bench.approve("record_statement", card.confirmation!.fields, ctx);
    const row = statement();
    expect(row).toMatchObject({ machine: "acme", confidence: 0.85, content: "The purge valve sticks below 5 °C.\n\nContext: After the winter shutdown" });
    expect(answer).toEqual({
      toolName: "record_statement",
      success: true,
      data: {
        recorded: true,
        id: row.id,
        label: "Expert: Jane Doe (fab lead), 2026-03-01, on acme",
        machine: "acme",
        note:
          'Search shows it as "Expert: Jane Doe (fab lead), 2026-03-01, on acme". A document read later that confirms or contradicts it is linked to it; a contradiction waits for the user under Settings, Knowledge quality. To check it against what was already read, search_materials for its key terms.',
        artifacts: [{ kind: "kb_node", id: row.id, label: "Expert: Jane Doe (fab lead), 2026-03-01, on acme" }],
        status_line: "Expert statement recorded",
      },
    });
  });

  it.each([
    ["an unregistered machine", { machine: "wafer robot" }, "wafer robot", "wafer robot, not a registered machine, so no document will be checked against it"],
    ["no machine", { machine: "None" }, "none", "none, so no document will be checked against it"],
    ["several machines and no case", {}, "none", "none, so no document will be checked against it"],
  ])("keeps a statement about %s apart from every document", async (_story, extra, fieldMachine, description) => {
    const card = await bench.call("record_statement", said(extra));
    expect(card.confirmation!.fields.machine).toBe(fieldMachine);
    expect(card.confirmation!.preview!.details).toEqual([`Machine: ${description}`, "Confidence: medium", "Kept as an expert statement, apart from what the documents say."]);
    const answer = await bench.approve("record_statement", card.confirmation!.fields);
    expect(statement().machine).toBeNull();
    expect((answer.data as { note: string }).note).toContain(` Machine: ${description}. To check it`);
  });

  it("takes a machine named loosely, and the conversation's machine without a case", async () => {
    const card = await bench.call("record_statement", said({ machine: "ACME Etcher" }));
    expect(card.confirmation!.fields.machine).toBe("acme");
    const thread = await bench.call("record_statement", said(), { ...bench.ctx, equipmentKey: "pump" });
    expect(thread.confirmation!.fields.machine).toBe("pump");
  });
});
