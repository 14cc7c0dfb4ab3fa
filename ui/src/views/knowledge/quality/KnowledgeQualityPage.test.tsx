// The Knowledge quality page: its sections' texts and states, the ticks the
// link and filing proposals start with, the cap of 300, the calibration
// table and chart, the failed lookups and the expert statements' verdicts.
import { cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { queryClient } from "../../../foundation/data";
import { insertDocument, insertLink, insertNode, insertRow, ME } from "../../../test/fixtures";
import { resetWorkspaceClient } from "../../../test/workspace";
import { button, closeKnowledgeViewBench, openKnowledgeViewBench, renderView, settle, type KnowledgeViewBench } from "../testing/knowledgeViewBench";
import { KnowledgeQualityPage } from "./KnowledgeQualityPage";

let bench: KnowledgeViewBench;
let files: Map<string, string>;

beforeEach(() => {
  resetWorkspaceClient();
  bench = openKnowledgeViewBench();
  files = new Map();
  bench.bridge
    .on("ws_mkdir", () => null)
    .on("ws_read", ({ args }: { args: { path: string } }) => {
      const content = files.get(args.path.slice(ME.length + 1));
      if (content === undefined) throw "File not found";
      return { content, size: content.length, modified_at: "" };
    })
    .on("ws_write", ({ args }: { args: { path: string; content: string } }) => (files.set(args.path.slice(ME.length + 1), args.content), null))
    .on("workspace_search", () => []);
});
afterEach(() => closeKnowledgeViewBench());

async function show() {
  renderView(<KnowledgeQualityPage />);
  await settle(8);
}

/** Draws the page again from nothing cached, over the same database. */
async function reshow() {
  cleanup();
  queryClient.clear();
  await show();
}

const section = (name: string) => screen.getByRole("region", { name });
const machines = () => {
  for (const [key, name] of [["bw300", "Line 3 etcher"], ["bw400", "Line 4 etcher"]]) {
    insertRow(bench.db, "equipment_registry", { id: `reg-${key}`, org_id: ME, equipment_key: key, display_name: name });
    insertDocument(bench.db, { id: `doc-${key}`, equipment_key: key });
  }
};

describe("the Knowledge quality page", () => {
  it("counts a questions file holding {questions: 5} as no questions, and makes questions", async () => {
    files.set(".zelt/eval/questions.json", '{"questions": 5}');
    insertNode(bench.db, { id: "n1", title: "Turbo pump", content: "Turbo pumps spin down within twenty seconds after a vent. It is written out at length." });
    await show();
    expect(screen.getByRole("heading", { name: "Knowledge quality" })).toBeTruthy();
    expect(screen.getByText("Is the agent finding what it should?")).toBeTruthy();
    const retrieval = section("Retrieval check");
    expect(within(retrieval).getByText("No test questions yet.")).toBeTruthy();
    fireEvent.click(within(retrieval).getByRole("button", { name: "Make test questions" }));
    await settle(8);
    expect(within(retrieval).getByText("1 test question.")).toBeTruthy();
    expect(within(retrieval).getByRole("button", { name: "Refresh generated questions" })).toBeTruthy();
    fireEvent.click(within(retrieval).getByRole("button", { name: "Run check" }));
    await settle(12);
    expect(within(retrieval).getByText("Found in the top 5: 1 of 1 (100 %). In the top 10: 1 (100 %).")).toBeTruthy();
    expect(JSON.parse(files.get(".zelt/eval/history.json")!)).toHaveLength(1);
  });

  it("starts a link between two machines unticked and a retype the rules are sure of ticked", async () => {
    machines();
    insertNode(bench.db, { id: "e1", title: "E-104 vacuum fault", node_type: "error_code", document_id: "doc-bw300" });
    insertNode(bench.db, { id: "p1", title: "Turbo pump", node_type: "component", document_id: "doc-bw300" });
    insertNode(bench.db, { id: "p2", title: "Foreline pump", node_type: "component", document_id: "doc-bw400" });
    insertLink(bench.db, { id: "cross", source_node_id: "p1", target_node_id: "p2", link_type: "related", origin: "consolidation" });
    insertLink(bench.db, { id: "part", source_node_id: "e1", target_node_id: "p1", link_type: "part_of", origin: "extraction" });
    await show();
    const links = section("Link check");
    fireEvent.click(within(links).getByRole("button", { name: "Check links" }));
    await settle(8);
    const sure = within(links).getByRole("checkbox", { name: /"E-104 vacuum fault" part of "Turbo pump" becomes "E-104 vacuum fault" related "Turbo pump"/ });
    const cross = within(links).getByRole("checkbox", { name: /"Turbo pump" related "Foreline pump": remove/ });
    expect((sure as HTMLInputElement).checked).toBe(true);
    expect((cross as HTMLInputElement).checked).toBe(false);
    expect(within(links).getByText("Because it links two different machines (Line 3 etcher and Line 4 etcher). Check before applying.")).toBeTruthy();
    fireEvent.click(within(links).getByRole("button", { name: "Apply 1 change" }));
    await settle(12);
    expect(await screen.findByText("Changed 1 link. Each one as it was is in Versions.")).toBeTruthy();
    expect(bench.db.prepare("SELECT link_type FROM kb_links ORDER BY link_type").pluck().all()).toEqual(["related", "related"]);
    expect(within(links).getByRole("button", { name: "Check again" })).toBeTruthy();
  });

  it("shows the first 300 of 350 proposals and says so", async () => {
    insertNode(bench.db, { id: "p1", title: "Turbo pump", node_type: "component" });
    const insert = bench.db.prepare("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES (?, ?, 'error_code', ?, '')");
    const link = bench.db.prepare("INSERT INTO kb_links (id, source_node_id, target_node_id, link_type, origin) VALUES (?, ?, 'p1', 'part_of', 'extraction')");
    for (let i = 0; i < 350; i++) {
      insert.run(`e${i}`, ME, `E-${i} fault`);
      link.run(`l${i}`, `e${i}`);
    }
    await show();
    const links = section("Link check");
    fireEvent.click(within(links).getByRole("button", { name: "Check links" }));
    await settle(12);
    expect(within(links).getByText("Showing the first 300 of 350. Apply these, then check again for the rest.")).toBeTruthy();
    expect(within(links).getAllByRole("checkbox")).toHaveLength(300);
    expect(within(links).getByRole("button", { name: "Apply 300 changes" })).toBeTruthy();
  });

  it("says when every link passes and everything filed fits", async () => {
    await show();
    fireEvent.click(within(section("Link check")).getByRole("button", { name: "Check links" }));
    fireEvent.click(within(section("Filing check")).getByRole("button", { name: "Check filings" }));
    await settle(8);
    expect(screen.getByText("Every stored link passes.")).toBeTruthy();
    expect(screen.getByText("Everything filed fits where it is.")).toBeTruthy();
  });

  it("lists the failed lookups with their counts and clears them", async () => {
    const insert = bench.db.prepare("INSERT INTO lookup_misses (id, org_id, tool, kind, asked, message, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.run("m1", ME, "get_kb_node_detail", "miss", "purge valve", "No KB node found", "2026-01-01T00:00:00.000Z");
    insert.run("m2", ME, "search_kb", "empty", "helium leak", null, "2026-01-02T00:00:00.000Z");
    await show();
    const lookups = section("Failed lookups");
    expect(within(lookups).getByText("Knowledge by name 1, Knowledge search 1")).toBeTruthy();
    expect(within(lookups).getByText("purge valve").closest("li")!.title).toBe("No KB node found");
    expect(within(lookups).getByText("Knowledge search, nothing returned")).toBeTruthy();
    fireEvent.click(within(lookups).getByRole("button", { name: "Clear the list" }));
    await settle(8);
    expect(within(lookups).getByText("None recorded.")).toBeTruthy();
  });

  it("tells the calibration from its closed cases, and draws the chart from ten", async () => {
    await show();
    expect(within(section("Calibration")).getByText(/^No case has been closed with its rankings yet\./)).toBeTruthy();
    const close = (i: number, confirmed: string | null) =>
      insertRow(bench.db, "investigations", {
        id: `c${i}`, org_id: ME, title: `Case ${i}`, created_by: ME, status: "concluded", outcome: "confirmed",
        calibration: { at: "2026-01-01T00:00:00.000Z", outcome: "confirmed", confirmed, hypotheses: [{ id: "H1", claim: "a", confidence: 0.7, rank: 1 }, { id: "H2", claim: "b", confidence: 1, rank: 2 }], rankings: [] },
      });
    close(0, null);
    await reshow();
    expect(within(section("Calibration")).getByText(/^None of the closed cases names its cause yet\./)).toBeTruthy();

    for (let i = 1; i <= 9; i++) close(i, "H1");
    await reshow();
    const calibration = section("Calibration");
    expect(within(calibration).getByText("60 to 80 %").nextSibling!.textContent).toBe("9 of 9 right (100 %)");
    expect(within(calibration).getByText("80 to 100 %").nextSibling!.textContent).toBe("0 of 9 right (0 %)");
    expect(within(calibration).getByText("0 to 20 %").nextSibling!.textContent).toBe("none yet");
    expect(within(calibration).getByText(/^18 hypotheses from 9 closed cases\. Too few closed cases to judge yet: the chart appears at 10\.$/)).toBeTruthy();
    expect(within(calibration).queryByRole("img", { name: "Calibration chart" })).toBeNull();

    close(10, "H1");
    await reshow();
    const chart = within(section("Calibration")).getByRole("img", { name: "Calibration chart" });
    expect([...chart.querySelectorAll("circle")].map((c) => [c.getAttribute("class"), c.getAttribute("r")])).toEqual([
      ["point", "7"],
      ["point", "7"],
    ]);
    expect(within(section("Calibration")).getByText(/A hollow point is a bin with fewer than 5 hypotheses; read it as a direction\.$/)).toBeTruthy();
  });

  it("keeps and retires a contradicted statement with their toasts", async () => {
    const statement = (id: string, claim: string) =>
      insertNode(bench.db, {
        id, node_type: "expert_statement", title: claim, content: claim, source: "manual_entry",
        metadata: {
          origin: "expert_statement", person: "Ana", stated_on: "2026-01-05", confidence: "high", equipment_key: "bw300", status: "contradicted", kept_over: [],
          evidence: [{ document_id: "d1", document: "Pump manual", verdict: "contradicts", text: "The valve opens at 3 bar.", at: "2026-02-01T00:00:00.000Z", note_id: null }],
        },
      });
    statement("s1", "The purge valve opens at 5 bar.");
    statement("s2", "The turbo needs 20 minutes to spin up.");
    await show();
    const conflicts = section("Expert statements in conflict");
    expect(within(conflicts).getByText('"The purge valve opens at 5 bar."')).toBeTruthy();
    expect(within(conflicts).getAllByText("Expert: Ana, 2026-01-05, on bw300, contradicted by a document (the user has not decided yet)")).toHaveLength(2);
    expect(within(conflicts).getAllByText("Pump manual: The valve opens at 3 bar.")).toHaveLength(2);
    fireEvent.click(within(within(conflicts).getByRole("article", { name: "The purge valve opens at 5 bar." })).getByRole("button", { name: "Keep the statement" }));
    expect(await screen.findByText("Kept: search still shows it, with the disagreement.")).toBeTruthy();
    fireEvent.click(within(conflicts).getByRole("button", { name: "Retire the statement" }));
    expect(await screen.findByText("Retired: it no longer comes up in search.")).toBeTruthy();
    await settle(8);
    expect(within(conflicts).getByText("No statement is contradicted by a document.")).toBeTruthy();
    expect(bench.db.prepare("SELECT status FROM kb_nodes WHERE id = 's2'").pluck().get()).toBe("archived");
  });

  it("shows a section's failure in red at the top", async () => {
    bench.bridge.on("ws_write", () => {
      throw "The disk is full";
    });
    await show();
    fireEvent.click(button("Make test questions")!);
    await settle(8);
    expect(screen.getByRole("alert").textContent).toBe("The disk is full");
  });
});
