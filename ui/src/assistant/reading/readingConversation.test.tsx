// A conversation over a seeded space in which the model reads the workspace,
// maps it, calculates and pins the result, with each call sent as the model
// sends it (numbers as text, lists as lists) and each answer shown as its
// tool card.
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";

import { makeQueryClient } from "../../foundation/data";
import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { resetDataDirCache } from "../../foundation/shell/start/dataDir";
import { insertDocument, insertRow, ME, signOut } from "../../test/fixtures";
import { WORKSPACE_ROOT } from "../../test/workspace";
import { listPins, pinsBlock } from "../pins";
import { ToolCard } from "../tools/card/ToolCard";
import type { ToolResult } from "../tools/types";
import { readingBench, SESSION, type ReadingBench } from "./testing/readingBench";

const DATA_DIR = "/home/eng/.local/share/dev.zelt.desktop";
const REPORT = [
  "<!doctype html><html><head><title>Stage drift report</title></head><body>",
  '<h1>Stage drift</h1>',
  "<p>Measured over one night.</p>",
  '<h2><span class="n">1</span>Readings</h2>',
  ...Array.from({ length: 20 }, (_, i) => `<p>Reading ${i + 1}: ${(i * 0.4).toFixed(1)} nm</p>`),
  '<h2><span class="n">2</span>Budget</h2>',
  "<p>Within 12 nm.</p>",
  "</body></html>",
].join("\n");

let bench: ReadingBench;

beforeEach(() => {
  bench = readingBench(
    {
      "reports/drift.html": REPORT,
      "manuals/stage.pdf": { unit_kind: "page", units: [], size: 2_400_000 },
      "data/readings.csv": "t,x\n0,0.0\n1,0.4\n2,0.8\n",
    },
    { sql: true },
  );
  insertRow(bench.db!, "chat_sessions", { id: SESSION, user_id: ME, org_id: ME, title: "Stage drift" });
  insertDocument(bench.db!, { id: "doc-stage", original_name: "Stage manual.pdf", file_hash: "f".repeat(64) });
  bench.bridge
    .on("data_dir", () => DATA_DIR)
    .on("file_hash", ({ args }: { args: { path: string } }) => ({ sha256: args.path.endsWith("stage.pdf") ? "f".repeat(64) : "0", size: 1 }))
    .on("sync_find_document_by_hash", () => ({ local: null, remote: [] }))
    .on("python_runtime_status", () => ({ installed: true, installing: false, done_bytes: 0, total_bytes: 49_621_163, error: null, version: "314.0.7" }))
    .on("python_run", () => JSON.stringify({ stdout: "drift rate 0.40 nm/h\n", stderr: "", result: "0.4", figures: [btoa("png")], figures_dropped: 0, ms: 320 }))
    .on("plugin:path|resolve_directory", () => DATA_DIR)
    .on("plugin:path|join", (a: { paths: string[] }) => a.paths.join("/"))
    .on("plugin:fs|mkdir", () => null)
    .on("plugin:fs|write_file", () => null);
  resetDataDirCache();
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
});
afterEach(() => {
  cleanup();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

function card(result: ToolResult): string {
  cleanup();
  render(
    <QueryClientProvider client={makeQueryClient()}>
      <ToolCard message={{ toolResults: [result] }} />
    </QueryClientProvider>,
  );
  return document.querySelector(".tool-card-text")?.textContent ?? "";
}

it("reads, maps, calculates and pins, each with its status line", async () => {
  const map = await bench.call("workspace_map", {});
  expect((map.data as { map: string }).map).toContain('manuals/stage.pdf (2.3 MB, edited 2025-03-04) [in the knowledge base as "Stage manual.pdf"]');
  expect(card(map)).toBe("Mapping your workspace · Done");

  const outline = await bench.call("read_workspace_file", { path: "reports/drift.html", mode: "outline" });
  expect((outline.data as { outline: string }).outline).toBe("2:# Stage drift\n4:## 1 Readings\n25:## 2 Budget");
  expect(card(outline)).toBe("Reading a workspace file · drift.html: outline, 3 headings · Done");

  const raw = await bench.call("read_workspace_file", { path: "reports/drift.html", mode: "raw", start_line: "25", line_count: "2" });
  expect((raw.data as { content: string }).content).toBe('25\t<h2><span class="n">2</span>Budget</h2>\n26\t<p>Within 12 nm.</p>');
  expect(card(raw)).toBe("Reading a workspace file · drift.html: lines 25 to 26 of 27 · Done");

  const calc = await bench.call("run_python", { code: "import pandas as pd\nd = pd.read_csv('/data/readings.csv')", files: ["data/readings.csv"], timeout_s: "60" });
  expect(bench.bridge.callsOf("python_run")[0].args).toMatchObject({ timeoutMs: 60_000, ownerId: SESSION });
  expect(card(calc)).toBe("Calculating · Calculated in 0.3 s, 1 figure · Done");
  expect((await screen.findByRole("img", { name: "Figure 1" })).getAttribute("src")).toContain(encodeURIComponent(`${DATA_DIR}/figures/calc/`));

  const pinned = await bench.call("pin_result", { title: "Drift rate", content: "0.40 nm/h over 8 h" });
  expect(card(pinned)).toBe('Pinning a result · Pinned "Drift rate" · Done');
  // The next turn's system prompt carries the pin.
  expect(pinsBlock(await listPins(SESSION))).toContain('<pin title="Drift rate">\n0.40 nm/h over 8 h\n</pin>');

  expect(bench.bridge.callsOf("ws_read").map((c) => (c.args as { args: { path: string } }).args.path)).toContain(`${ME}/reports/drift.html`);
  expect(bench.bridge.callsOf("file_hash")[0].args).toEqual({ args: { path: `${WORKSPACE_ROOT}/${ME}/manuals/stage.pdf` } });
});
