// The start pane: the first steps without documents, and with documents the
// machine, the counts and the one next step.
import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { queryClient } from "../../../foundation/data";
import { setStartPageNews } from "../../../foundation/shell/frame/frameSlots";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { useUIStore } from "../../../foundation/stores/uiStore";
import { addSlot } from "../../../knowledge/spine/testing/spineTestTree";
import { setHostedBaseUrlForTests } from "../../../model";
import { CONNECT_MODEL_TEXT } from "../../common/ConnectModelNotice";
import { START_TEXTS } from "../shared/texts";
import { addMachine, closeDocumentsBench, draw, insertDocument, openDocumentsBench } from "../testing/documentsBench";
import { commandKey } from "./ShortcutStrip";
import { StartPane } from "./StartPane";

vi.mock("sonner", () => import("../../spaces/testing/recordedToasts"));

let db: Database;
let bench: ReturnType<typeof openDocumentsBench>;

beforeEach(() => {
  bench = openDocumentsBench();
  ({ db } = bench);
  setStartPageNews(() => <p>Since you last looked: Ana added a case</p>);
});
afterEach(() => {
  setStartPageNews(null);
  closeDocumentsBench();
});

const questions = (n: number) => ({ sections: [], clarify_questions: Array.from({ length: n }, (_, i) => ({ id: `q${i}`, question: `Question ${i}?` })) });

describe("StartPane", () => {
  it("without documents: what Zelt does, the teammates' news, the first document, the privacy note and the shortcuts", async () => {
    draw(<StartPane />);
    await screen.findByText(START_TEXTS.lead);
    expect(screen.getByText(START_TEXTS.body)).toBeTruthy();
    expect(screen.getByText("Since you last looked: Ana added a case")).toBeTruthy();
    expect(screen.getByText(START_TEXTS.privacyOwnModel)).toBeTruthy();
    expect([...document.querySelectorAll(".shortcut-strip li")].map((li) => li.textContent)).toEqual(["Quick askCtrl K", "ChatCtrl L", "SidebarCtrl B"]);
    fireEvent.click(screen.getByRole("button", { name: "Add your first document" }));
    expect(useTabStore.getState().tabs.map((t) => t.type)).toEqual(["upload"]);
  });

  it("with open questions: answer them, starting with the first document that has some", async () => {
    addMachine(db, "acme-bw300", "Line 3 etcher");
    insertDocument(db, { id: "d1", original_name: "Old.pdf", created_at: "2026-01-01T00:00:00Z" });
    insertDocument(db, { id: "d2", original_name: "Manual.pdf", created_at: "2026-02-01T00:00:00Z", structure_map: questions(2) });
    insertDocument(db, { id: "d3", original_name: "Newest.pdf", created_at: "2026-03-01T00:00:00Z", structure_map: questions(1) });
    draw(<StartPane />);
    await screen.findByText("Line 3 etcher");
    expect(screen.getByText("3 documents · 3 open questions")).toBeTruthy();
    expect(screen.getByText(START_TEXTS.answerHint)).toBeTruthy();
    fireEvent.click(screen.getByText("Answer 3 open questions"));
    expect(useTabStore.getState().tabs.map((t) => t.id)).toEqual(["doc-d3"]);
    expect(screen.getByRole("button", { name: START_TEXTS.addAnother })).toBeTruthy();
    expect(screen.getByText("Since you last looked: Ana added a case")).toBeTruthy();
  });

  it("with a gap in the machine's model: the next document to add", async () => {
    addMachine(db, "acme-bw300", "Line 3 etcher");
    addSlot(db, "acme-bw300", { id: "vac", title: "Vacuum and Gas", coverage: "empty" });
    insertDocument(db, { id: "d1", original_name: "Manual.pdf" });
    draw(<StartPane />);
    await screen.findByText(START_TEXTS.nextTitle);
    expect(screen.getByText("1 document · 0 open questions")).toBeTruthy();
    expect(screen.getByText("Vacuum and Gas: the vacuum and facilities manual")).toBeTruthy();
    fireEvent.click(screen.getByText(START_TEXTS.nextTitle));
    expect(useTabStore.getState().tabs.map((t) => t.type)).toEqual(["upload"]);
  });

  it("with nothing left to do: bring a problem to the chat", async () => {
    insertDocument(db, { id: "d1", original_name: "Manual.pdf" });
    useUIStore.setState({ chatPanelOpen: false });
    draw(<StartPane />);
    await screen.findByText(START_TEXTS.problemTitle);
    expect(screen.getByText(START_TEXTS.problemHint)).toBeTruthy();
    fireEvent.click(screen.getByText(START_TEXTS.problemTitle));
    expect(useUIStore.getState().chatPanelOpen).toBe(true);
  });

  it("in a build without the hosted models and no model connected: says so and opens Settings at AI", async () => {
    bench.bridge.on("own_model_status", () => ({ config: null, has_key: false }));
    draw(<StartPane />);
    await screen.findByText(CONNECT_MODEL_TEXT);
    expect(screen.getByText(START_TEXTS.privacyOwnModel)).toBeTruthy();
    expect(document.body.textContent).not.toContain("our proxy");
    fireEvent.click(screen.getByRole("button", { name: "Connect your model" }));
    expect(useSettingsStore.getState()).toMatchObject({ settingsOpen: true, settingsCategory: "ai" });
  });

  it("with a model connected, or in a build with the hosted models, asks for none; the hosted build keeps its privacy note", async () => {
    bench.bridge.on("own_model_status", () => ({ config: { base_url: "http://127.0.0.1:11434/v1", model: "m" }, has_key: false }));
    draw(<StartPane />);
    await screen.findByText(START_TEXTS.lead);
    await act(async () => {});
    expect(screen.queryByText(CONNECT_MODEL_TEXT)).toBeNull();
    cleanup();
    queryClient.clear();

    setHostedBaseUrlForTests("https://models.zelt.example");
    bench.bridge.on("own_model_status", () => ({ config: null, has_key: false }));
    try {
      draw(<StartPane />);
      await screen.findByText(START_TEXTS.privacy);
      await act(async () => {});
      expect(screen.queryByText(CONNECT_MODEL_TEXT)).toBeNull();
    } finally {
      setHostedBaseUrlForTests(null);
    }
  });

  it("names the platform's command key", () => {
    expect([commandKey("MacIntel"), commandKey("Linux x86_64"), commandKey("")]).toEqual(["⌘", "Ctrl", "Ctrl"]);
  });
});
