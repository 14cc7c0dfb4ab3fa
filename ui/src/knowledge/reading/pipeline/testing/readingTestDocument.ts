// The reading pipeline's test bench: a signed-in space on the real schema, a
// scripted model, and the native side's document commands answered from
// in-memory documents (units, hash, page renders, figure files, embeddings).
import type { Database } from "better-sqlite3";
import { vi } from "vitest";

import type { FakeBridge } from "../../../../foundation/native/fakeBridge";
import { emitsFor, scriptedReadingModel } from "../../../testing/scriptedReadings";
import type { FakeOwnModel, ScriptedAnswer } from "../../../../model/testing/fakeOwnModel";
import { addMe, insertDocument, signIn } from "../../../../test/fixtures";
import { installSqlBridge } from "../../../../test/nativeDb/index";
import type { DocUnit, DocUnits } from "../types";

export interface TestFile {
  units: DocUnit[];
  format?: string;
  unitKind?: string;
  hash?: string;
}

export class ReadingBench {
  readonly files = new Map<string, TestFile>();
  readonly written = new Map<string, Uint8Array>();
  readonly deleted: string[] = [];

  constructor(
    readonly db: Database,
    readonly bridge: FakeBridge,
  ) {
    bridge.on("versions_snapshot_record", () => true);
    bridge.on("doc_read_units", ({ args }: { args: { path: string; unit_start: number | null; unit_end: number | null } }): DocUnits => {
      const file = this.files.get(args.path);
      if (!file) throw `No such file: ${args.path}`;
      const units = file.units.filter((u) => (args.unit_start == null || u.n >= args.unit_start) && (args.unit_end == null || u.n <= args.unit_end));
      return { doc_format: file.format ?? "pdf", unit_kind: file.unitKind ?? "page", total_units: file.units.length, units };
    });
    bridge.on("file_hash", ({ args }: { args: { path: string } }) => ({ sha256: this.files.get(args.path)?.hash ?? `hash-of-${args.path}`, size: 1 }));
    bridge.on("render_doc_image", ({ args }: { args: { image_ref: string; max_width: number } }) => ({
      data_base64: btoa(`image ${args.image_ref}`),
      media_type: "image/png",
      width: args.max_width,
      height: args.max_width,
    }));
    bridge.on("embeddings_backfill", () => ({ embedded: 0, remaining: 0 }));
    bridge.on("plugin:path|resolve_directory", () => "/data");
    bridge.on("plugin:path|join", ({ paths }: { paths: string[] }) => paths.join("/"));
    bridge.on("plugin:fs|mkdir", () => null);
    bridge.on("plugin:fs|write_file", (_args, call) => {
      const headers = call.options?.headers as Record<string, string> | undefined;
      this.written.set(decodeURIComponent(String(headers?.["Zelt-Path"])), call.raw as Uint8Array);
      return null;
    });
    bridge.on("file_delete", ({ args }: { args: { path: string } }) => {
      this.deleted.push(args.path);
      this.written.delete(args.path);
      return null;
    });
  }

  /** A stored document whose file has these units. */
  document(id: string, file: TestFile, row: Record<string, unknown> = {}): string {
    const path = `/data/documents/${id}.pdf`;
    this.files.set(path, file);
    insertDocument(this.db, { id, file_path: path, original_name: `${id}.pdf`, ...row });
    return path;
  }

  job(documentId: string): Record<string, any> {
    const row = this.db.prepare("SELECT * FROM kb_extraction_jobs WHERE document_id = ? ORDER BY rowid DESC LIMIT 1").get(documentId) as Record<string, any>;
    return { ...row, steps: JSON.parse(row.steps ?? "[]"), actual_cost: row.actual_cost ? JSON.parse(row.actual_cost) : null };
  }

  doc(documentId: string): Record<string, any> {
    const row = this.db.prepare("SELECT * FROM kb_documents WHERE id = ?").get(documentId) as Record<string, any>;
    for (const k of ["structure_map", "deep_read_ranges", "skim_cache"]) row[k] = row[k] ? JSON.parse(row[k]) : null;
    return row;
  }

  stepTexts(documentId: string): string[] {
    return this.job(documentId).steps.map((s: { step: string }) => s.step);
  }

  renders(): { image_ref: string; max_width: number }[] {
    return this.bridge.callsOf("render_doc_image").map((c) => (c.args as { args: { image_ref: string; max_width: number } }).args);
  }
}

/** Pages of text; `lowText` pages carry a page picture. */
/** One test's bench: fake timers, the real schema behind the bridge, the test
 *  user signed in, and the reading calls answered by a scripted model. */
export function openReadingBench(): { db: Database; bridge: FakeBridge; model: FakeOwnModel; bench: ReadingBench } {
  vi.useFakeTimers();
  const { db, bridge } = installSqlBridge();
  addMe(db);
  signIn();
  const model = scriptedReadingModel(bridge);
  return { db, bridge, model, bench: new ReadingBench(db, bridge) };
}

export function pages(count: number, text = (n: number) => `Page ${n}: the turbo pump and the backing pump.`, lowText = false): DocUnit[] {
  return Array.from({ length: count }, (_, i) => ({
    n: i + 1,
    label: `Page ${i + 1}`,
    text: lowText ? "" : text(i + 1),
    low_text: lowText,
    ...(lowText ? { image_refs: [`page:${i + 1}`] } : {}),
  }));
}

export const skimWindow = (sections: { title: string; page_start: number; page_end: number; kind?: string }[], extra: Record<string, unknown> = {}): ScriptedAnswer =>
  emitsFor("skim_window", { sections: sections.map((s) => ({ kind: "procedure", ...s })), notable: [], question_candidates: [], stubs: [], ...extra });

export const synthesis = (extra: Record<string, unknown> = {}, placement: Record<string, unknown> = {}): ScriptedAnswer =>
  emitsFor("skim_synthesize", {
    identity: { vendor: "Acme", equipment: "Etcher", model: "BW300", doc_version: null },
    equipment_key: "acme-bw300",
    skim_summary: "The etcher's service manual.",
    clarify_questions: [],
    placement: { machine_key: "acme-bw300", ambiguous_machines: [], nature: "manual", topics: "vacuum", anchor_node_ids: [], ...placement },
    entity_stubs: [],
    ...extra,
  });

export const deepRead = (nodes: Record<string, unknown>[], extra: Record<string, unknown> = {}): ScriptedAnswer =>
  emitsFor("deep_read", {
    nodes: nodes.map((n) => ({ node_type: "component", content: `${n.title} text.`, confidence: 0.9, source_page_start: 1, source_page_end: 1, ...n })),
    links: [],
    ...extra,
  });

/** Runs the work while the fake clock moves on, so waits inside it end. */
export async function withClock<T>(work: Promise<T>): Promise<T> {
  let settled = false;
  work.then(
    () => (settled = true),
    () => (settled = true),
  );
  while (!settled) await vi.advanceTimersByTimeAsync(250);
  return work;
}
