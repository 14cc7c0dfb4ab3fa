// Before any test file: a data directory prepared by the native set-up
// (schema, triggers, full-text tables, migrations, seed rows), copied into
// one database file that every SQL test opens a private in-memory copy of.
// Without zeltctl only the suites that need the database fail, with a
// sentence that says how to build it.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import type { TestProject } from "vitest/node";

import { commandLine, runZeltctl } from "./zeltctl";

export type NativeDbSource = { file: string } | { failure: string };

declare module "vitest" {
  export interface ProvidedContext {
    nativeDb: NativeDbSource;
  }
}

export default function setup(project: TestProject): () => void {
  const dir = mkdtempSync(join(tmpdir(), "zelt-ui-db-"));
  const file = join(dir, "native.db");
  let source: NativeDbSource;
  try {
    const [answer] = runZeltctl(join(dir, "data"), [
      commandLine("db_execute", { args: { sql: "VACUUM INTO ?", params: [file], method: "run" } }),
    ]);
    source = answer.ok ? { file } : { failure: `zeltctl could not copy its database: ${String(answer.error)}` };
  } catch (e) {
    source = { failure: e instanceof Error ? e.message : String(e) };
  }
  project.provide("nativeDb", source);
  return () => rmSync(dir, { recursive: true, force: true });
}
