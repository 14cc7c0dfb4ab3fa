// The turn's test bench: the natively prepared database behind the fake
// bridge, a scripted own model, an empty registry the test fills with fake
// handlers, and every cache of the turns emptied.
import type { Database } from "better-sqlite3";

import { clearQueryCache } from "../../../foundation/data";
import type { FakeBridge } from "../../../foundation/native/fakeBridge";
import { useInvestigationStore } from "../../../foundation/stores/investigationStore";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { resetModelRequestsForTests } from "../../../model";
import { fakeOwnModel, type FakeOwnModel, type FakeOwnModelOptions } from "../../../model/testing/fakeOwnModel";
import { addMe, insertDocument, insertNode, insertRow, ME, signIn } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { resetWorkspaceClient } from "../../../test/workspace";
import { forgetCaseActivations } from "../../cases/binding/gateCase";
import { clearToolRegistry, registerToolHandler, toolSuccess, type ToolArguments, type ToolHandler } from "../../tools";
import { forgetChatCaches } from "../chatCaches";
import { runChatTurn } from "../runChatTurn";
import type { ChatMessage, ChatTurnOptions, ChatTurnResult, ChatMention, OpenTab } from "../turnTypes";

export interface ChatBench {
  db: Database;
  bridge: FakeBridge;
  model: FakeOwnModel;
  /** Every message the turns showed, newest state last. */
  shown: ChatMessage[];
  /** The text each bubble received. */
  bubbles: Map<string, string>;
  turn(text: string, options?: ChatTurnOptions & { history?: ChatMessage[]; mentions?: ChatMention[]; openTab?: OpenTab | null }): Promise<ChatTurnResult>;
  /** The calls each fake handler received, by tool. */
  calls: Map<string, ToolArguments[]>;
  handle(name: string, handler?: ToolHandler): void;
}

export const SESSION = "s-chat";

export const userMessage = (content: string, id = `u-${content.length}`): ChatMessage => ({
  id,
  role: "user",
  content,
  timestamp: "2026-01-01T00:00:00.000Z",
});

export function openChatBench(options: FakeOwnModelOptions = {}): ChatBench {
  const { db, bridge } = installSqlBridge();
  addMe(db);
  signIn();
  resetWorkspaceClient();
  clearQueryCache();
  clearToolRegistry();
  forgetChatCaches();
  forgetCaseActivations();
  resetModelRequestsForTests();
  useInvestigationStore.setState({ activeInvestigationId: null, activationSource: "ui" });
  useSettingsStore.setState({ useOwnModel: true, runCommands: true, preferredModel: "claude-sonnet-5" });
  bridge.on("python_cancel", () => true);
  const model = fakeOwnModel(bridge, options);
  const shown: ChatMessage[] = [];
  const bubbles = new Map<string, string>();
  const calls = new Map<string, ToolArguments[]>();
  const handle = (name: string, handler: ToolHandler = (args) => toolSuccess(name, { echo: args })) =>
    registerToolHandler(name, (args, ctx) => {
      calls.set(name, [...(calls.get(name) ?? []), args]);
      return handler(args, ctx);
    });
  const turn: ChatBench["turn"] = (text, { history, mentions, openTab, ...rest } = {}) =>
    runChatTurn(text, openTab ?? null, history ?? [userMessage(text)], ME, ME, (m) => shown.push(m), mentions ?? [], {
      sessionId: SESSION,
      onTextDelta: (id, piece) => bubbles.set(id, (bubbles.get(id) ?? "") + piece),
      ...rest,
    });
  return { db, bridge, model, shown, bubbles, turn, calls, handle };
}

/** The last state of each tool message the turns showed. */
export function finalToolMessages(shown: readonly ChatMessage[]): ChatMessage[] {
  const byId = new Map<string, ChatMessage>();
  for (const m of shown) if (m.role === "tool_result") byId.set(m.id, m);
  return [...byId.values()];
}

/** A machine with its overview and areas, registered in the personal space. */
export function seedMachine(
  db: Database,
  key: string,
  name: string,
  overview: string,
  areas: [slug: string, title: string, text: string][] = [],
): void {
  insertRow(db, "equipment_registry", { id: `m-${key}`, org_id: ME, equipment_key: key, display_name: name });
  insertRow(db, "knowledge_indexes", { id: `ix-${key}`, org_id: ME, equipment_key: key, index_key: "root", title: name, display_name: name, content_md: overview });
  for (const [slug, title, text] of areas) {
    insertRow(db, "knowledge_indexes", {
      id: `ix-${key}-${slug}`,
      org_id: ME,
      equipment_key: key,
      index_key: `area:${slug}`,
      parent_key: "root",
      title,
      display_name: name,
      content_md: text,
    });
  }
}

/** A read document of the machine with a few nodes. */
export function seedDocument(db: Database, id: string, name: string, key: string | null, nodes: [string, string, string][] = []): void {
  insertDocument(db, { id, original_name: name, equipment_key: key, doc_kind: "manual", page_count: 40, deep_read_ranges: [[1, 10]], extraction_state: "partial" });
  for (const [nodeId, title, content] of nodes) insertNode(db, { id: nodeId, document_id: id, title, content, node_type: "component", source_page_start: 3, source_page_end: 4 });
}
