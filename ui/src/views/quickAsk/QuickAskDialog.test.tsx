// Quick ask over the real SQLite and a scripted own model: what the system
// text holds, the retrieved lines, the dialog's busy guard, its failure and
// the case it makes.
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { Database } from "better-sqlite3";
import { beforeEach, describe, expect, it } from "vitest";

import { clearQueryCache } from "../../foundation/data";
import type { FakeBridge } from "../../foundation/native/fakeBridge";
import { PAGE_EVENTS, sendPageEvent } from "../../foundation/shell/page/pageEvents";
import { useSettingsStore } from "../../foundation/stores/settingsStore";
import { useTabStore } from "../../foundation/stores/tabStore";
import { useUIStore } from "../../foundation/stores/uiStore";
import { resetModelRequestsForTests } from "../../model";
import { fakeOwnModel, type FakeOwnModel } from "../../model/testing/fakeOwnModel";
import { seedDocument, seedMachine } from "../../assistant/chat/testing/chatBench";
import { addMe, count, ME, signIn } from "../../test/fixtures";
import { installSqlBridge, sentStatements } from "../../test/nativeDb";
import { QuickAskDialog } from "./QuickAskDialog";
import { quickAskSystemText } from "./quickAskSystem";
import { QUICK_ASK_INSTRUCTION, QUICK_ASK_TEXTS as T } from "./quickAskTexts";
import { retrievedLine } from "./retrievedKnowledge";

let db: Database;
let bridge: FakeBridge;
let model: FakeOwnModel;

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  signIn();
  clearQueryCache();
  resetModelRequestsForTests();
  model = fakeOwnModel(bridge);
  useSettingsStore.setState({ useOwnModel: true });
  useTabStore.setState({ tabs: [], activeTabId: null });
  useUIStore.setState({ chatPanelOpen: false });
});

const ftsQueries = () => sentStatements(bridge).filter((s) => s.sql.includes("kb_nodes_fts"));

function seedBeamwriter() {
  seedMachine(db, "bw300", "Beamwriter 300", "An electron-beam writer with a vacuum chamber and a stage.", [
    ["vacuum", "Vacuum system", "Chamber leak rate, rate of rise and the door seal."],
    ["stage", "Stage", "Interferometer and encoder."],
  ]);
  seedDocument(db, "d-manual", "BW300 Service Manual.pdf", "bw300", [["n-leak", "Chamber leak rate", "Rate of rise below 0.2 mTorr/min."]]);
}

describe("the system text", () => {
  it("a question of one- and two-letter words sends no full-text query and asks with the overview alone", async () => {
    seedBeamwriter();
    const system = await quickAskSystemText(ME, "is it ok to go on");
    expect(ftsQueries()).toHaveLength(0);
    expect(system).toContain("## MACHINE OVERVIEW\n### Beamwriter 300\nAn electron-beam writer");
    expect(system).not.toContain("## RELEVANT SUB-INDEXES");
    expect(system).not.toContain("## RETRIEVED KNOWLEDGE");
    expect(system.startsWith(QUICK_ASK_INSTRUCTION)).toBe(true);
  });

  it("a space without machines sends neither the overview nor the sub-indexes", async () => {
    seedDocument(db, "d-note", "Notes.pdf", null, [["n-1", "Chamber leak rate", "Rate of rise below 0.2 mTorr/min."]]);
    const system = await quickAskSystemText(ME, "chamber leak rate");
    expect(system).not.toContain("## MACHINE OVERVIEW");
    expect(system).not.toContain("## RELEVANT SUB-INDEXES");
    expect(system).toContain("## RETRIEVED KNOWLEDGE\n[Notes.pdf p.3-4] Chamber leak rate: Rate of rise below 0.2 mTorr/min.");
  });

  it("ranks the areas, and retries the full text with any of the words", async () => {
    seedBeamwriter();
    const system = await quickAskSystemText(ME, "chamber leak rate door seal xylophone");
    expect(system).toContain('## RELEVANT SUB-INDEXES\n### Vacuum system (bw300)\nChamber leak rate');
    expect(system).not.toContain("### Stage (bw300)");
    expect(ftsQueries().map((s) => s.params[0])).toEqual([
      '"chamber"* "leak"* "rate"* "door"* "seal"* "xylophone"*',
      '"chamber"* OR "leak"* OR "rate"* OR "door"* OR "seal"* OR "xylophone"*',
    ]);
    expect(system).toContain("[BW300 Service Manual.pdf p.3-4] Chamber leak rate");
  });

  it.each([
    ["one page", { document: "Manual.pdf", firstPage: 12, lastPage: 12, areaId: null }, "[Manual.pdf p.12] Seal: text"],
    ["a page range", { document: "Manual.pdf", firstPage: 12, lastPage: 14, areaId: null }, "[Manual.pdf p.12-14] Seal: text"],
    ["no document", { document: null, firstPage: null, lastPage: null, areaId: null }, "[knowledge] Seal: text"],
    ["an area path", { document: "Manual.pdf", firstPage: 3, lastPage: null, areaId: "s1" }, "[Manual.pdf p.3 | Vacuum > Door] Seal: text"],
  ])("a retrieved line with %s", (_name, hit, line) => {
    expect(retrievedLine({ title: "Seal", content: "text", ...hit }, new Map([["s1", "Vacuum > Door"]]))).toBe(line);
  });
});

describe("the dialog", () => {
  const openDialog = async () => {
    render(<QuickAskDialog />);
    await act(async () => sendPageEvent(PAGE_EVENTS.openQuickAsk));
    return screen.getByRole("textbox", { name: T.title }) as HTMLInputElement;
  };
  const ask = async (field: HTMLInputElement, question: string, times = 1) => {
    fireEvent.change(field, { target: { value: question } });
    for (let i = 0; i < times; i++) fireEvent.submit(field.closest("form")!);
    await waitFor(() => expect(document.querySelector(".quick-ask-busy")).toBeNull());
  };

  it("two fast Enters send one request, and the answer shows as Markdown", async () => {
    seedBeamwriter();
    model.answer({ text: ["The limit is **0.2 mTorr/min** [BW300 Service Manual.pdf, p.64]."], finishReason: "stop" });
    const field = await openDialog();
    await ask(field, "chamber leak rate", 2);
    expect(model.streamCount).toBe(1);
    expect(document.querySelector(".quick-ask-answer strong")?.textContent).toBe("0.2 mTorr/min");
    expect(model.requests[0].body.messages[1]).toEqual({ role: "user", content: "chamber leak rate" });
  });

  it("a failure keeps the question and shows the error", async () => {
    model.answer({ end: { kind: "failed", message: "The connection to your own model failed." } });
    const field = await openDialog();
    await ask(field, "chamber leak rate");
    expect(screen.getByRole("alert").textContent).toBe("The connection to your own model failed.");
    expect(field.value).toBe("chamber leak rate");
  });

  it("a 45-character question becomes a case whose tab shows its first 40 characters", async () => {
    model.answer({ text: ["Check the door seal first."], finishReason: "stop" });
    const question = "Why does the chamber lose vacuum every night?";
    expect(question).toHaveLength(45);
    const field = await openDialog();
    await ask(field, question);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: T.startCase })));
    await waitFor(() => expect(useTabStore.getState().tabs).toHaveLength(1));
    const [tab] = useTabStore.getState().tabs;
    expect(tab.title).toBe(`${question.slice(0, 40)}...`);
    expect(tab.type).toBe("investigation");
    expect(useUIStore.getState().chatPanelOpen).toBe(true);
    expect(count(db, "SELECT COUNT(*) FROM investigations WHERE title = ? AND status = 'active'", question)).toBe(1);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("Escape and the close button close it; Ctrl+K toggles it", async () => {
    render(<QuickAskDialog />);
    await act(async () => fireEvent.keyDown(window, { key: "k", ctrlKey: true }));
    expect(screen.getByRole("dialog")).toBeTruthy();
    await act(async () => fireEvent.keyDown(window, { key: "Escape" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    await act(async () => fireEvent.keyDown(window, { key: "k", ctrlKey: true }));
    await act(async () => fireEvent.keyDown(window, { key: "k", ctrlKey: true }));
    expect(screen.queryByRole("dialog")).toBeNull();
    await act(async () => sendPageEvent(PAGE_EVENTS.openQuickAsk));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: T.close })));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
