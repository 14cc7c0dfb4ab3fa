// The chat controller's test bench: the natively prepared database behind the
// fake bridge, the signed-in user in the personal space, the user's own model
// scripted (titles, summaries, recaps), the shell's file service and the
// attachment commands answered from memory, and a scripted turn to put in
// place of `runChatTurn`:
//   vi.mock("../chat/runChatTurn", () => ({ runChatTurn: vi.fn() }));
//   const bench = chatHarnessPerTest();
//   it("…", () => bench.turns(scriptedTurn({ steps: [{ text: "…" }] })));
import { act, renderHook } from "@testing-library/react";
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, vi } from "vitest";

import { clearQueryCache, newId } from "../../../foundation/data";
import { uninstallFakeBridge, type FakeBridge, type RecordedCall } from "../../../foundation/native/fakeBridge";
import { resetDataDirCache } from "../../../foundation/shell/start/dataDir";
import { useInvestigationStore } from "../../../foundation/stores/investigationStore";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { resetModelRequestsForTests } from "../../../model";
import { startRequest } from "../../../model/registry";
import { fakeOwnModel, type FakeOwnModel } from "../../../model/testing/fakeOwnModel";
import { addMe, insertRow, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { forgetChatCaches } from "../../chat/chatCaches";
import { runChatTurn } from "../../chat/runChatTurn";
import type { ChatMessage, ChatTurnOptions, ChatTurnResult, TurnMessageReceiver } from "../../chat/turnTypes";
import { clearToolRegistry } from "../../tools";
import { resetIngestNoticesForTests } from "../../tools/card/ingestSettled";
import { forgetDrafts } from "../../writing/drafts/draftStore";
import { forgetRememberedSessions } from "../controller/rememberedSessions";
import { forgetSettledRecordings } from "../controller/sessionOps";
import { useChat, type UseChat } from "../useChat";

export const DATA_DIR = "/home/me/.local/share/dev.zelt.desktop";

export type TurnStep =
  | { text: string; bubble?: string }
  | { message: ChatMessage }
  /** Waits until the turn's request is stopped (the turn then goes on to its end). */
  | { untilStopped: true }
  | { wait: Promise<unknown> };

export interface ScriptedTurn {
  steps?: TurnStep[];
  result?: Partial<ChatTurnResult>;
  fail?: Error;
}

export type TurnArguments = [string, unknown, ChatMessage[], string, string, TurnMessageReceiver, unknown[], ChatTurnOptions];

/** A turn that plays its steps and answers with the text it streamed. */
export function scriptedTurn(script: ScriptedTurn = {}) {
  return async (...args: TurnArguments): Promise<ChatTurnResult> => {
    const [, , , , , onMessage, , options] = args;
    const first = newId();
    const texts = new Map<string, string>();
    let stopped = false;
    const request = startRequest(options.requestId!);
    const stop = new Promise<void>((resolve) => {
      if (!request) return resolve();
      request.signal.addEventListener("abort", () => resolve(), { once: true });
    });
    void stop.then(() => (stopped = true));
    try {
      for (const step of script.steps ?? []) {
        await Promise.resolve();
        if ("text" in step) {
          const bubble = step.bubble ?? first;
          texts.set(bubble, (texts.get(bubble) ?? "") + step.text);
          options.onTextDelta?.(bubble, step.text);
        } else if ("message" in step) onMessage({ ...step.message, timestamp: new Date().toISOString() });
        else if ("untilStopped" in step) await stop;
        else await step.wait;
      }
    } finally {
      request?.release();
    }
    if (script.fail) throw script.fail;
    const content = [...texts.values()].join("\n\n") || "Done.";
    return {
      message: { id: first, role: "assistant", content, timestamp: new Date().toISOString() },
      sessionCost: 0,
      toolMessages: [],
      contextTokens: 1000,
      contextWindow: 14_000,
      inputTokens: 900,
      outputTokens: 100,
      cacheReadTokens: 80,
      cacheCreationTokens: 20,
      modelId: "own-model:scripted-model",
      providerKind: "own_server",
      answered: true,
      pending: false,
      stopped,
      ...script.result,
    };
  };
}

/** A finished tool message as a turn delivers it. */
export function toolMessage(name: string, data: unknown, extra: Partial<ChatMessage> = {}): ChatMessage {
  return {
    id: newId(),
    role: "tool_result",
    content: `${name} · Done`,
    timestamp: new Date().toISOString(),
    toolCalls: [{ name, arguments: {} }],
    toolResults: [{ toolName: name, success: true, data }],
    toolUseId: `call-${name}`,
    ...extra,
  };
}

export interface ChatHarness {
  db: Database;
  bridge: FakeBridge;
  model: FakeOwnModel;
  /** The files written through the shell's file service, by path. */
  files: Map<string, Uint8Array>;
  /** Queues the next turns' scripts. */
  turns(...scripts: ReturnType<typeof scriptedTurn>[]): void;
  /** The arguments of each turn so far. */
  turnCalls(): TurnArguments[];
  /** The hook, mounted. */
  mount(): { result: { current: UseChat }; unmount: () => void };
  rows<T = Record<string, unknown>>(sql: string, ...params: unknown[]): T[];
  /** A stored session with messages, written straight into the database. */
  storeSession(id: string, messages: { role: string; content: string; model?: string }[], columns?: Record<string, unknown>): string[];
}

const pathOf = (call: RecordedCall): string => decodeURIComponent(call.options?.headers?.["Zelt-Path"] ?? "");

export function openChatHarness(): ChatHarness {
  const { db, bridge } = installSqlBridge();
  addMe(db);
  signIn();
  clearQueryCache();
  clearToolRegistry();
  forgetChatCaches();
  forgetDrafts();
  forgetRememberedSessions();
  forgetSettledRecordings();
  resetIngestNoticesForTests();
  resetModelRequestsForTests();
  resetDataDirCache();
  useInvestigationStore.setState({ activeInvestigationId: null, activationSource: "ui" });
  useSettingsStore.setState({ useOwnModel: true, runCommands: true, preferredModel: "claude-sonnet-5" });
  useTabStore.setState({ tabs: [], activeTabId: null });
  // A window large enough that the own route passes the answer limits asked for.
  const model = fakeOwnModel(bridge, { config: { context_window: 65_536 } });
  const files = new Map<string, Uint8Array>();
  const folderOf = (a: { session_id: string; id: string }) => `${DATA_DIR}/chat-attachments/${a.session_id}/${a.id}`;
  const base64 = (bytes: Uint8Array) => Buffer.from(bytes).toString("base64");
  bridge
    .on("python_cancel", () => true)
    .on("data_dir", () => DATA_DIR)
    .on("plugin:path|join", ({ paths }: { paths: string[] }) => paths.join("/"))
    .on("plugin:fs|mkdir", () => null)
    .on("plugin:fs|write_file", (_args, call) => {
      files.set(pathOf(call), new Uint8Array(call.raw as Uint8Array));
      return null;
    })
    .on("attachment_register", ({ args }) => {
      const path = `${folderOf(args)}/${args.filename}`;
      if (!files.has(path)) throw "Attachment file not found — write it before registering";
      return { size_bytes: files.get(path)!.length, storage_path: path };
    })
    .on("attachment_read_base64", ({ args }) => ({ data_base64: base64(files.get(`${folderOf(args)}/${args.filename}`) ?? new Uint8Array()) }))
    .on("attachment_read_relative", ({ args }) => {
      const file = files.get(`${folderOf(args)}/${args.relative_path}`);
      if (!file) throw `Not found: attachment artifact: ${args.relative_path}`;
      return { data_base64: base64(file) };
    })
    .on("attachment_delete", ({ args }) => {
      for (const path of [...files.keys()]) if (path.startsWith(`${folderOf(args)}/`)) files.delete(path);
      return null;
    });

  const queue: ReturnType<typeof scriptedTurn>[] = [];
  // Only a test file that put the stub in place plays scripted turns; the others run the real one.
  if (vi.isMockFunction(runChatTurn)) {
    vi.mocked(runChatTurn).mockReset();
    vi.mocked(runChatTurn).mockImplementation(((...args: TurnArguments) => {
      const next = queue.shift();
      if (!next) throw new Error("No scripted turn is left");
      return next(...args);
    }) as typeof runChatTurn);
  }

  const rows = <T>(sql: string, ...params: unknown[]) => db.prepare(sql).all(...params) as T[];
  return {
    db,
    bridge,
    model,
    files,
    turns: (...scripts) => queue.push(...scripts),
    turnCalls: () => vi.mocked(runChatTurn).mock.calls as unknown as TurnArguments[],
    mount: () => renderHook(() => useChat()),
    rows,
    storeSession: (id, messages, columns = {}) => {
      insertRow(db, "chat_sessions", { id, user_id: ME, org_id: ME, title: `Session ${id}`, updated_at: new Date().toISOString(), ...columns });
      return messages.map((m, i) => {
        const messageId = `${id}-m${i}`;
        const at = new Date(Date.UTC(2026, 0, 1, 9, 0, i)).toISOString();
        insertRow(db, "chat_messages", { id: messageId, session_id: id, role: m.role, content: m.content, model: m.model ?? null, created_at: at });
        return messageId;
      });
    },
  };
}

/** Lets the promises the controller started run out (the bridge answers at once). */
export const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

/**
 * A fresh bench for every test of the file, with the console's diagnostics
 * kept quiet and everything put back afterwards; the answer stands for the
 * running test's bench.
 */
export function chatHarnessPerTest(): ChatHarness {
  let bench: ChatHarness | null = null;
  beforeEach(() => {
    bench = openChatHarness();
    vi.spyOn(console, "info").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
  });
  afterEach(() => {
    vi.useRealTimers();
    uninstallFakeBridge();
    signOut();
    vi.restoreAllMocks();
    bench = null;
  });
  return new Proxy({} as ChatHarness, {
    get: (_target, name) => {
      if (!bench) throw new Error("The chat bench exists only while a test runs");
      return bench[name as keyof ChatHarness];
    },
  });
}
