// The document tab's own cards: the setup before a reading starts, and the
// clarifying questions with their answers, corrections and toasts.
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { FakeBridge } from "../../../foundation/native/fakeBridge";
import { extractionManager } from "../../../knowledge/reading/pipeline/extractionManager";
import type { ClarifyQuestion } from "../../../knowledge/reading/pipeline/types";
import { sqlExecute, type SqlStatement } from "../../../test/nativeDb/sqliteBridge";
import { toastTexts } from "../../spaces/testing/recordedToasts";
import { readDocumentRecord, type DocumentRecord } from "../shared/documentReads";
import { CLARIFY_TEXTS, SETUP_TEXTS } from "../shared/texts";
import { addMachine, closeDocumentsBench, draw, insertDocument, openDocumentsBench } from "../testing/documentsBench";
import { answerText, savedToast } from "./clarifyAnswers";
import { ClarifyQuestions } from "./ClarifyQuestions";
import { DocumentSetupCard } from "./DocumentSetupCard";

vi.mock("sonner", () => import("../../spaces/testing/recordedToasts"));

let db: Database;
let bridge: FakeBridge;

beforeEach(() => {
  ({ db, bridge } = openDocumentsBench());
});
afterEach(closeDocumentsBench);

async function record(id: string): Promise<DocumentRecord> {
  return (await readDocumentRecord(id))!;
}

describe("DocumentSetupCard", () => {
  beforeEach(() => {
    addMachine(db, "acme-bw300", "Line 3 etcher");
    insertDocument(db, { id: "d1", filename: "d1_manual.pdf", original_name: "Manual.pdf", file_path: "/data/documents/d1_manual.pdf", status: "uploaded" });
  });

  it("asks for the new machine's name before anything starts", async () => {
    const start = vi.spyOn(extractionManager, "start");
    draw(<DocumentSetupCard doc={await record("d1")} />);
    await screen.findByRole("option", { name: "Line 3 etcher" });
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "__new__" } });
    expect(screen.getByText(SETUP_TEXTS.nameHint)).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText(SETUP_TEXTS.namePlaceholder), { target: { value: "   " } });
    fireEvent.click(screen.getByRole("button", { name: "Start reading" }));
    await waitFor(() => expect(toastTexts("error")).toEqual(["Give the new machine a name, or switch back to letting Zelt work it out."]));
    expect(start).not.toHaveBeenCalled();
  });

  it("starts the reading with the trimmed description and the chosen machine", async () => {
    const start = vi.spyOn(extractionManager, "start").mockResolvedValue({} as never);
    draw(<DocumentSetupCard doc={await record("d1")} />);
    expect(screen.getByRole("option", { name: "Machine: let Zelt work it out" })).toBeTruthy();
    await screen.findByRole("option", { name: "Line 3 etcher" });
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "acme-bw300" } });
    fireEvent.change(screen.getByPlaceholderText(SETUP_TEXTS.descriptionPlaceholder), { target: { value: "  The vacuum chapters of our BW-300  " } });
    fireEvent.click(screen.getByRole("button", { name: "Start reading" }));
    await waitFor(() => expect(start).toHaveBeenCalledTimes(1));
    expect(start).toHaveBeenCalledWith({
      documentId: "d1",
      filePath: "/data/documents/d1_manual.pdf",
      fileName: "d1_manual.pdf",
      description: "The vacuum chapters of our BW-300",
      knownEquipmentKey: "acme-bw300",
    });
  });

  it("lets Zelt work the machine out without a description, and registers a named new machine first", async () => {
    const start = vi.spyOn(extractionManager, "start").mockResolvedValue({} as never);
    const view = draw(<DocumentSetupCard doc={await record("d1")} />);
    fireEvent.click(screen.getByRole("button", { name: "Start reading" }));
    await waitFor(() => expect(start).toHaveBeenCalledWith({ documentId: "d1", filePath: "/data/documents/d1_manual.pdf", fileName: "d1_manual.pdf" }));
    view.unmount();

    draw(<DocumentSetupCard doc={await record("d1")} />);
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "__new__" } });
    fireEvent.change(screen.getByPlaceholderText(SETUP_TEXTS.namePlaceholder), { target: { value: " Cryostat 2 " } });
    fireEvent.click(screen.getByRole("button", { name: "Start reading" }));
    await waitFor(() => expect(start).toHaveBeenCalledTimes(2));
    const key = db.prepare("SELECT equipment_key FROM equipment_registry WHERE display_name = 'Cryostat 2'").pluck().get();
    expect(key).toBeTruthy();
    expect(start.mock.calls[1][0]).toMatchObject({ knownEquipmentKey: key });
  });

  it("tells a failed start", async () => {
    vi.spyOn(extractionManager, "start").mockRejectedValue(new Error("This document is already being read"));
    draw(<DocumentSetupCard doc={await record("d1")} />);
    fireEvent.click(screen.getByRole("button", { name: "Start reading" }));
    await waitFor(() => expect(toastTexts("error")).toEqual(["Could not start reading: This document is already being read"]));
  });
});

const map = (questions: ClarifyQuestion[]) => ({ sections: [{ title: "Vacuum", page_start: 1, page_end: 4, kind: "procedure" }], clarify_questions: questions });
const stored = (id: string): ClarifyQuestion[] => JSON.parse(db.prepare("SELECT structure_map FROM kb_documents WHERE id = ?").pluck().get(id) as string).clarify_questions;

describe("the answers and their toasts", () => {
  it.each([
    [["Mineral", "PFPE"], "  for the backing pump ", "Mineral; PFPE; for the backing pump"],
    [["Mineral"], "", "Mineral"],
    [[], "PFPE only", "PFPE only"],
  ])("%j and %j are sent as %j", (chosen, typed, sent) => {
    expect(answerText(chosen, typed)).toBe(sent);
  });

  it.each([
    [{ savedVerified: false, refiled: 0, indexUpdated: false, reReadPages: null }, "Machine set; resuming the reading"],
    [{ savedVerified: true, refiled: 0, indexUpdated: false, reReadPages: null }, "Applied: Saved as verified knowledge"],
    [{ savedVerified: true, refiled: 1, indexUpdated: false, reReadPages: null }, "Applied: Saved as verified knowledge, refiled 1 node"],
    [
      { savedVerified: true, refiled: 3, indexUpdated: true, reReadPages: [4, 9] as [number, number] },
      "Applied: Saved as verified knowledge, refiled 3 nodes, updated the System Index, re-read pages 4-9",
    ],
  ])("%j", (result, text) => {
    expect(savedToast(result)).toBe(text);
  });
});

describe("ClarifyQuestions", () => {
  const oil: ClarifyQuestion = { id: "q-oil", question: "Which pump oil is used?", options: ["Mineral", "PFPE"] };
  const scope: ClarifyQuestion = {
    id: "q-scope", question: "Which machine is this document about?", options: ["Line 3 etcher", "Line 4 etcher"], origin: "machine_scope",
    machine_options: [{ key: "acme-a", label: "Line 3 etcher" }, { key: "acme-b", label: "Line 4 etcher" }],
  };

  it("sends the chosen options and the typed text as one answer, kept as verified knowledge", async () => {
    insertDocument(db, { id: "d1", structure_map: map([oil, { id: "q-empty", question: "  " }]) });
    draw(<ClarifyQuestions doc={await record("d1")} scopeOnly={false} />);
    expect(screen.getByText("Help me get this right (1)")).toBeTruthy();
    expect(screen.getByPlaceholderText(CLARIFY_TEXTS.addDetail)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Mineral" }));
    fireEvent.click(screen.getByRole("button", { name: "PFPE" }));
    fireEvent.change(screen.getByPlaceholderText(CLARIFY_TEXTS.addDetail), { target: { value: " backing pump only " } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(toastTexts("success")).toEqual(["Applied: Saved as verified knowledge"]));
    expect(stored("d1")[0]).toMatchObject({ answered: true, answer: "Mineral; PFPE; backing pump only" });
    expect(db.prepare("SELECT content FROM kb_nodes WHERE document_id = 'd1'").pluck().get()).toBe("Q: Which pump oil is used?\nA: Mineral; PFPE; backing pump only");
    expect(screen.getByText("Which pump oil is used?").closest("li")!.className).toBe("clarify-settled");
    expect(screen.queryByText(/Help me get this right/)).toBeNull();
  });

  it("sends a correction as typed, and shows it settled as corrected", async () => {
    insertDocument(db, { id: "d1", structure_map: map([oil]) });
    draw(<ClarifyQuestions doc={await record("d1")} scopeOnly={false} />);
    fireEvent.click(screen.getByRole("button", { name: CLARIFY_TEXTS.questionOff }));
    const save = screen.getByRole("button", { name: "Save" });
    expect(save.hasAttribute("disabled")).toBe(true);
    fireEvent.change(screen.getByPlaceholderText(CLARIFY_TEXTS.whatIsTrue), { target: { value: "  It runs dry  " } });
    fireEvent.click(save);
    await waitFor(() => expect(screen.getByText(/Corrected:/)).toBeTruthy());
    expect(screen.getByText(/Corrected:/).textContent).toContain("Which pump oil is used?");
    expect(stored("d1")[0]).toMatchObject({ rejected: true, correction: "It runs dry" });
  });

  it("shows the settled questions as they were stored, and hides a skipped one even when the skip fails", async () => {
    insertDocument(db, {
      id: "d1",
      structure_map: map([
        { id: "a", question: "Answered?", answered: true },
        { id: "b", question: "Off?", rejected: true, answered: true },
        { id: "c", question: "In the document?", self_answered: true },
        { id: "d", question: "Dismissed?", dismissed: true },
        { id: "e", question: "Still open?" },
      ]),
    });
    bridge.on("db_execute", ({ args }: { args: SqlStatement }) => {
      if (/^update "kb_documents"/i.test(args.sql)) throw "Database error: disk I/O error";
      return sqlExecute(db, args);
    });
    draw(<ClarifyQuestions doc={await record("d1")} scopeOnly={false} />);
    const settled = () => [...document.querySelectorAll(".clarify-settled")].map((li) => li.textContent?.replace("✓ ", ""));
    expect(settled()).toEqual(["Answered?", "Corrected: Off?", "The document answered: In the document?"]);
    expect(screen.queryByText("Dismissed?")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: CLARIFY_TEXTS.skip }));
    expect(screen.queryByText("Still open?")).toBeNull();
    await act(async () => {});
    expect(toastTexts("error")).toEqual([]);
  });

  it("shows only the machine question while the reading waits, and setting the machine resumes it", async () => {
    addMachine(db, "acme-a", "Line 3 etcher");
    addMachine(db, "acme-b", "Line 4 etcher");
    insertDocument(db, { id: "d1", structure_map: map([oil, scope]) });
    const resume = vi.spyOn(extractionManager, "resume").mockResolvedValue({} as never);
    draw(<ClarifyQuestions doc={await record("d1")} scopeOnly />);
    expect(screen.queryByText("Which pump oil is used?")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Line 4 etcher" }));
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(toastTexts("success")).toEqual(["Machine set; resuming the reading"]));
    expect(db.prepare("SELECT equipment_key FROM kb_documents WHERE id = 'd1'").pluck().get()).toBe("acme-b");
    expect(resume).toHaveBeenCalledWith("d1");
  });

  it("runs one save at a time", async () => {
    insertDocument(db, { id: "d1", structure_map: map([oil, { id: "q-seal", question: "Which seal kit?" }]) });
    let release: (() => void) | undefined;
    bridge.on("db_execute", ({ args }: { args: SqlStatement }) => {
      if (/^insert into "kb_nodes"/i.test(args.sql) && !release) return new Promise((resolve) => (release = () => resolve(sqlExecute(db, args))));
      return sqlExecute(db, args);
    });
    draw(<ClarifyQuestions doc={await record("d1")} scopeOnly={false} />);
    fireEvent.click(screen.getByRole("button", { name: "Mineral" }));
    fireEvent.click(screen.getAllByRole("button", { name: "Save" })[0]);
    await waitFor(() => expect(release).toBeTypeOf("function"));
    fireEvent.change(screen.getByPlaceholderText(CLARIFY_TEXTS.typeShort), { target: { value: "Kit B" } });
    fireEvent.click(screen.getAllByRole("button", { name: "Save" })[1]);
    release!();
    await waitFor(() => expect(toastTexts("success")).toHaveLength(1));
    await act(async () => {});
    expect(stored("d1").map((q) => q.answered ?? false)).toEqual([true, false]);
    expect(screen.getByPlaceholderText(CLARIFY_TEXTS.typeShort)).toBeTruthy();
  });
});
