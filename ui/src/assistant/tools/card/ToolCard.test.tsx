import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { makeQueryClient } from "../../../foundation/data";
import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { PAGE_EVENTS } from "../../../foundation/shell/page/pageEvents";
import { resetDataDirCache } from "../../../foundation/shell/start/dataDir";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { consumePendingIndexFocus } from "../../../knowledge/index/indexFocus";
import { addMe, insertDocument, insertRow, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { toolFailure, toolSuccess } from "../results";
import type { ToolArtifact, ToolResult } from "../types";
import { executeConfirmedToolCall } from "../calls/executeToolCall";
import { clearToolRegistry, registerToolHandler } from "../registry";
import { resetIngestNoticesForTests, setIngestSettledReceiver } from "./ingestSettled";
import { ToolCard, type ToolCardMessage } from "./ToolCard";

let db: Database;
let bridge: FakeBridge;
let client: QueryClient;

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  bridge.on("data_dir", () => "/home/eng/.local/share/dev.zelt.desktop");
  addMe(db);
  signIn();
  client = makeQueryClient();
  resetDataDirCache();
  resetIngestNoticesForTests();
  useTabStore.setState({ tabs: [], activeTabId: null });
  useSettingsStore.setState({ useOwnModel: false });
  // jsdom draws nothing: the animation finds no canvas context and stays still.
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  consumePendingIndexFocus();
  vi.restoreAllMocks();
});

const show = (message: ToolCardMessage) =>
  render(
    <QueryClientProvider client={client}>
      <ToolCard message={message} />
    </QueryClientProvider>,
  );
const finished = (result: ToolResult) => show({ toolResults: [result] });
const openedTabs = () => useTabStore.getState().tabs.map(({ id, type, title }) => ({ id, type, title }));

describe("while the call runs", () => {
  it("shows the verb, queued or not", () => {
    show({ toolCalls: [{ name: "search_kb" }], isInProgress: true });
    expect(screen.getByText("Searching the knowledge base…")).toBeTruthy();
    show({ toolCalls: [{ name: "write_workspace_file" }], isInProgress: true, isQueued: true });
    expect(screen.getByText("Drafting (queued)…")).toBeTruthy();
    show({ toolCalls: [{ name: "record_section_entry" }], isInProgress: true });
    expect(screen.getByText("Working…")).toBeTruthy();
  });

  it("a calculation waiting for the runtime shows its download from the python-runtime event", async () => {
    show({ toolCalls: [{ name: "run_python" }], isInProgress: true });
    expect(screen.getByText("Calculating…")).toBeTruthy();
    await waitFor(() => expect(bridge.listenerCount("python-runtime")).toBe(1));
    act(() => bridge.emit("python-runtime", { installing: true, installed: false, done_bytes: 12_400_000, total_bytes: 49_600_000, error: null, version: "" }));
    expect(screen.getByText("Downloading the calculation runtime, once: 12 of 50 MB")).toBeTruthy();
    act(() => bridge.emit("python-runtime", { installing: false, installed: true, done_bytes: 49_600_000, total_bytes: 49_600_000, error: null, version: "" }));
    expect(screen.getByText("Calculating…")).toBeTruthy();
  });
});

describe("once finished", () => {
  it.each<[string, ToolResult, string, string | null]>([
    ["a status line", toolSuccess("write_workspace_file", { status_line: "Wrote notes/a.md" }), "Writing · Wrote notes/a.md · Done", null],
    ["a list answer", toolSuccess("search_kb", [{}, {}, {}]), "Searching the knowledge base · 3 results · Done", null],
    ["a count", toolSuccess("search_workspace", { count: 7 }), "Searching your workspace · 7 results · Done", null],
    ["an opened view", toolSuccess("show_graph", { opened: true }), "Opening graph · Opened · Done", null],
    [
      "the deferral",
      toolFailure("run_command", "Pending — will run after the previous action completes."),
      "Running a command · Waiting for the previous action",
      "Pending — will run after the previous action completes.",
    ],
    ["a superseded call", toolFailure("edit_workspace_file", "superseded by a newer edit"), "Editing · Re-issued below", "superseded by a newer edit"],
    ["another failure", toolFailure("search_kb", "Query is required"), "Searching the knowledge base · Not completed", "Query is required"],
  ])("%s", (_case, result, line, tooltip) => {
    finished(result);
    const shown = screen.getByText(line);
    expect(shown.closest("[title]")?.getAttribute("title") ?? null).toBe(tooltip);
  });
});

describe("chips open what the tool made", () => {
  const chip = (artifact: ToolArtifact) => {
    finished(toolSuccess("write_workspace_file", { artifacts: [artifact] }));
    return screen.getByRole("button", { name: artifact.label });
  };

  it.each<[ToolArtifact, { id: string; type: string; title: string }[]]>([
    [{ kind: "workspace_file", path: "notes/Pump.MD", label: "Pump note" }, [{ id: "ws-notes/Pump.MD", type: "workspace-file", title: "Pump.MD" }]],
    [{ kind: "workspace_file", path: "reports/drift.html", label: "Drift report" }, [{ id: "ws-reports/drift.html", type: "workspace-view", title: "drift.html" }]],
    [{ kind: "workspace_file", path: "", label: "Nowhere" }, []],
    [{ kind: "kb_node", id: "n-1", label: "Bearing wear" }, [{ id: "kb-node-n-1", type: "kb-node", title: "Bearing wear" }]],
    [{ kind: "kb_document", id: "doc_1", label: "Manual" }, [{ id: "doc-doc_1", type: "kb-document", title: "Manual" }]],
    [{ kind: "case", id: "c-1", label: "Stage drift" }, [{ id: "investigation-c-1", type: "investigation", title: "Stage drift" }]],
    [{ kind: "case", label: "No id" }, []],
  ])("%j", async (artifact, tabs) => {
    await userEvent.click(chip(artifact));
    expect(openedTabs()).toEqual(tabs);
  });

  it("a system index opens the index and asks it to show the section", async () => {
    const focus = vi.fn();
    window.addEventListener(PAGE_EVENTS.systemIndexFocus, focus);
    await userEvent.click(chip({ kind: "system_index", id: "sem-a", label: "SEM A index" }));
    window.removeEventListener(PAGE_EVENTS.systemIndexFocus, focus);
    expect(openedTabs()).toEqual([{ id: "system-index", type: "system-index", title: "System Index" }]);
    expect(focus).toHaveBeenCalledTimes(1);
    expect(consumePendingIndexFocus()?.key).toBe("sem-a");
  });

  it("a chip's tooltip is its path, else its label", () => {
    finished(
      toolSuccess("write_workspace_file", {
        artifacts: [
          { kind: "workspace_file", path: "notes/a.md", label: "A" },
          { kind: "kb_node", id: "n", label: "Node" },
        ],
      }),
    );
    expect(screen.getByRole("button", { name: "A" }).getAttribute("title")).toBe("notes/a.md");
    expect(screen.getByRole("button", { name: "Node" }).getAttribute("title")).toBe("Node");
  });
});

describe("figure thumbnails", () => {
  const figures = (...artifacts: Partial<ToolArtifact>[]) =>
    finished(toolSuccess("run_python", { status_line: "Calculated in 1.2 s", artifacts: artifacts.map((a) => ({ kind: "figure", ...a })) }));

  it("loads a figure through the asset protocol, toggles its size, and names it when it cannot load", async () => {
    figures({ path: "figures/calc/f1.png", label: "Figure 1" });
    const open = await screen.findByRole("button", { name: "Open Figure 1 wide" });
    const image = open.querySelector("img")!;
    expect(image.getAttribute("src")).toBe(
      `asset://localhost/${encodeURIComponent("/home/eng/.local/share/dev.zelt.desktop/figures/calc/f1.png")}`,
    );
    await userEvent.click(open);
    expect(screen.getByRole("button", { name: "Make Figure 1 small" })).toBeTruthy();
    fireEvent.error(image);
    expect(screen.getByText("Figure 1 is not on this computer")).toBeTruthy();
  });

  it.each(["/etc/passwd", "../secrets/key.png", "figures/../../x.png", "chat-attachments/a.png", "/home/other/figures/a.png"])(
    "%s gets no asset address",
    async (path) => {
      figures({ path, label: "Figure 2" });
      expect(await screen.findByText("Figure 2")).toBeTruthy();
      expect(document.querySelector("img")).toBeNull();
    },
  );

  it("an absolute path inside the data folder's figures is shown", async () => {
    figures({ path: "/home/eng/.local/share/dev.zelt.desktop/figures/calc/f3.png", label: "Figure 3" });
    expect(await screen.findByRole("button", { name: "Open Figure 3 wide" })).toBeTruthy();
  });
});

describe("the critique fold", () => {
  it("shows the report as rendered text, or the digest without its first line", async () => {
    finished(toolSuccess("critique", { target: "the case", report: "**Strongest alternative explanation:** heat", status_line: "Critique of the case" }));
    expect(screen.queryByText("heat")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Show the critique" }));
    expect(screen.getByText("Strongest alternative explanation:").tagName).toBe("STRONG");
    await userEvent.click(screen.getByRole("button", { name: "Hide the critique" }));
    expect(screen.queryByText("Strongest alternative explanation:")).toBeNull();

    cleanup();
    finished(toolSuccess("critique", { api_digest: "Critique of the case:\nWeakest citation: p.4", status_line: "Critique of the case" }));
    await userEvent.click(screen.getByRole("button", { name: "Show the critique" }));
    expect(screen.getByText("Weakest citation: p.4")).toBeTruthy();
    expect(screen.queryByText(/Critique of the case:/)).toBeNull();
  });
});

describe("the recording card", () => {
  const DOC = "doc_1700000000000_abcd1234";
  const settled = vi.fn();
  beforeEach(() => {
    settled.mockReset();
    setIngestSettledReceiver(settled);
    insertDocument(db, { id: DOC, original_name: "Pump note.md", doc_kind: "note" });
  });
  const job = (row: Record<string, unknown>) =>
    insertRow(db, "kb_extraction_jobs", { id: `job-${Math.random()}`, org_id: ME, document_id: DOC, ...row });
  const recorded = (status: string, title: unknown = "Pump note") =>
    show({ toolResults: [toolSuccess("record_to_knowledge_base", { document_id: DOC, title, status })] });
  const refetch = () => act(() => client.invalidateQueries({ queryKey: ["extraction-jobs"] }));

  it("follows the reading from its job row to the result, tells the chat once, and opens the document", async () => {
    useSettingsStore.setState({ useOwnModel: true });
    job({ id: "job-1", status: "processing", progress: 0.4, current_section: "Summarizing the note" });
    recorded("recording");
    expect(await screen.findByText("Processing… Read with your own model; quality depends on it. 40%")).toBeTruthy();
    expect(settled).not.toHaveBeenCalled();

    db.prepare("UPDATE kb_extraction_jobs SET status = 'completed', progress = 1, nodes_extracted = 3, actual_cost = ? WHERE id = 'job-1'").run(
      JSON.stringify({ total_usd: 0.01, duration_ms: 900, links_connected: 2 }),
    );
    await refetch();
    expect(await screen.findByText("Recorded to the knowledge base · 3 items, 2 links")).toBeTruthy();
    expect(settled).toHaveBeenCalledTimes(1);
    expect(settled).toHaveBeenCalledWith(DOC, { title: "Pump note", failed: false, nodes: 3, links: 2 });

    // The same document's card again (the session reopened): no second notice.
    recorded("recording");
    await waitFor(() => expect(screen.getAllByText("Recorded to the knowledge base · 3 items, 2 links")).toHaveLength(2));
    expect(settled).toHaveBeenCalledTimes(1);

    await userEvent.click(screen.getAllByRole("button", { name: /Pump note/ })[0]);
    expect(openedTabs()).toEqual([{ id: `doc-${DOC}`, type: "kb-document", title: "Pump note" }]);
  });

  it("a reading that fails says so, and the chat hears it failed", async () => {
    job({ id: "job-2", status: "processing", progress: 0.1, current_section: "" });
    recorded("recording", "");
    expect(await screen.findByText("Recording… 10%")).toBeTruthy();
    expect(screen.getByText("Recorded note")).toBeTruthy();
    db.prepare("UPDATE kb_extraction_jobs SET status = 'interrupted' WHERE id = 'job-2'").run();
    await refetch();
    expect(await screen.findByText("Recording did not finish. Open the document to retry.")).toBeTruthy();
    expect(settled).toHaveBeenCalledWith(DOC, { title: "Recorded note", failed: true, nodes: 0, links: 0 });
  });

  it("with no job yet it is recording; an answer already recorded says so", async () => {
    recorded("recording");
    expect(await screen.findByText("Recording…")).toBeTruthy();
    recorded("already_recorded");
    expect(await screen.findByText("Recorded to the knowledge base · Already in the knowledge base")).toBeTruthy();
    job({ id: "job-3", status: "completed", nodes_extracted: 1 });
    await refetch();
    await waitFor(() => expect(screen.getAllByText("Recorded to the knowledge base · 1 item")).toHaveLength(2));
    expect(settled).not.toHaveBeenCalled();
  });

  it("a reading that ended before the card appeared settles there only when it was answered in this run", async () => {
    job({ id: "job-4", status: "completed", nodes_extracted: 2 });
    recorded("recording");
    expect(await screen.findByText("Recorded to the knowledge base · 2 items")).toBeTruthy();
    expect(settled).not.toHaveBeenCalled();

    // The same recording answered by the registry in this run.
    registerToolHandler("record_to_knowledge_base", () => toolSuccess("record_to_knowledge_base", { document_id: DOC, status: "recording" }));
    const answer = await executeConfirmedToolCall(
      { name: "record_to_knowledge_base", arguments: { title: "Pump note", content: "# Pump" } },
      { userId: ME, orgId: ME },
    );
    clearToolRegistry();
    expect(answer.success).toBe(true);
    recorded("recording");
    await waitFor(() => expect(settled).toHaveBeenCalledWith(DOC, { title: "Pump note", failed: false, nodes: 2, links: 0 }));
    expect(settled).toHaveBeenCalledTimes(1);
  });
});
