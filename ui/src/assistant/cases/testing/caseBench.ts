// The case tools' test bench: the natively prepared database behind the fake
// bridge, workspace commands that succeed, the case tools in the registry,
// and the window state the tools touch emptied before each test.
import type { Database } from "better-sqlite3";

import { clearQueryCache } from "../../../foundation/data";
import type { FakeBridge } from "../../../foundation/native/fakeBridge";
import { useInvestigationStore } from "../../../foundation/stores/investigationStore";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { addMe, insertRow, ME, signIn } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { sqlExecute, type SqlStatement } from "../../../test/nativeDb/sqliteBridge";
import { resetWorkspaceClient, WORKSPACE_ROOT } from "../../../test/workspace";
import { useCurrentProfile } from "../../../workflow/currentProfile";
import { DEFAULT_PROFILE, emptyProfile, type WorkflowProfile } from "../../../workflow/profile";
import { executeConfirmedToolCall, executeToolCall } from "../../tools/calls/executeToolCall";
import { clearToolRegistry } from "../../tools/registry";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { forgetCaseActivations } from "../binding/gateCase";
import { setTroubleshootingHooks } from "../binding/troubleshootingHooks";
import { installCaseTools } from "../tools/registerCaseTools";

export interface CaseBench {
  db: Database;
  bridge: FakeBridge;
  /** The workspace files written, by their native path. */
  files: Map<string, string>;
  ctx: ToolContext;
  call: (name: string, args: ToolArguments, ctx?: ToolContext) => Promise<ToolResult>;
  approve: (name: string, args: ToolArguments, ctx?: ToolContext) => Promise<ToolResult>;
  /** The answer's data of a call that must succeed. */
  ok: (name: string, args: ToolArguments, ctx?: ToolContext) => Promise<Record<string, unknown>>;
  /** The refusal text of a call that must fail. */
  refusal: (name: string, args: ToolArguments, ctx?: ToolContext) => Promise<string>;
}

export function openCaseBench(): CaseBench {
  const { db, bridge } = installSqlBridge();
  addMe(db);
  signIn();
  resetWorkspaceClient();
  clearQueryCache();
  const files = new Map<string, string>();
  bridge
    .on("ws_mkdir", () => null)
    .on("ws_write", ({ args }: { args: { path: string; content: string } }) => {
      files.set(args.path, args.content);
      return null;
    })
    .on("ws_read", ({ args }: { args: { path: string } }) => {
      const content = files.get(args.path);
      if (content === undefined) throw `Not found: ${args.path}`;
      return { content, size: content.length, modified_at: "" };
    })
    .on("ws_list", () => ({ root: WORKSPACE_ROOT, entries: [] }))
    .on("workspace_index_update", () => ({ files: 0, chunks: 0, removed: 0 }));

  clearToolRegistry();
  installCaseTools();
  forgetCaseActivations();
  setTroubleshootingHooks({ clearFrameForTroubleshooting: () => null, takePreCaseRetrievalMark: () => null });
  useInvestigationStore.setState({ activeInvestigationId: null, activationSource: "ui" });
  useTabStore.setState({ tabs: [], activeTabId: null });
  useCurrentProfile.setState({ current: DEFAULT_PROFILE });

  const ctx: ToolContext = { userId: ME, orgId: ME, sessionId: "s1" };
  const call = (name: string, args: ToolArguments, c: ToolContext = ctx) => executeToolCall({ name, arguments: { ...args } }, c);
  const approve = (name: string, args: ToolArguments, c: ToolContext = ctx) => executeConfirmedToolCall({ name, arguments: { ...args } }, c);
  const ok = async (name: string, args: ToolArguments, c: ToolContext = ctx) => {
    const result = await call(name, args, c);
    if (!result.success) throw new Error(`${name} failed: ${result.error}`);
    return result.data as Record<string, unknown>;
  };
  const refusal = async (name: string, args: ToolArguments, c: ToolContext = ctx) => {
    const result = await call(name, args, c);
    if (result.success) throw new Error(`${name} succeeded: ${JSON.stringify(result.data ?? result.confirmation)}`);
    return result.error!;
  };
  return { db, bridge, files, ctx, call, approve, ok, refusal };
}

/** A workflow profile in force for the next calls. */
export function useProfile(profile: Partial<WorkflowProfile>): void {
  useCurrentProfile.setState({ current: { ...DEFAULT_PROFILE, id: "p1", name: "Test", profile: { ...emptyProfile(), ...profile } } });
}

/** A registered machine of the personal space. */
export function registerMachine(db: Database, key: string, displayName: string, aliases: string[] = []): void {
  insertRow(db, "equipment_registry", { id: `m-${key}`, org_id: ME, equipment_key: key, display_name: displayName, aliases });
}

/** The stored JSON member of a case. */
export function member(db: Database, id: string, column: string): any {
  const text = db.prepare(`SELECT ${column} FROM investigations WHERE id = ?`).pluck().get(id) as string | null;
  return text === null ? null : JSON.parse(text);
}

/**
 * Runs `during` right after the first statement that `matches` has read,
 * before its caller goes on: another writer in the gap between a read and
 * the write made from it.
 */
export function interleave(bridge: FakeBridge, db: Database, matches: RegExp, during: () => unknown): void {
  let done = false;
  bridge.on("db_execute", async ({ args }: { args: SqlStatement }) => {
    const answer = sqlExecute(db, args);
    if (!done && matches.test(args.sql)) {
      done = true;
      await during();
    }
    return answer;
  });
}
