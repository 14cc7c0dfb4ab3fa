// Running the tool calls of one model round: a leading run of two or more
// reads is started at once by up to four workers, then every call is handled
// in stream order: one write per round, the refusals that protect a draft
// and a page waiting for its card, the session's read cache, the lookup
// misses, the machine the session loaded, and the message and the answer the
// model is sent.
import { sendPageEvent, PAGE_EVENTS } from "../../../foundation/shell/page/pageEvents";
import { rememberReadView, type ReadView } from "../../reading/workspace/readViews";
import { GATED_TOOLS } from "../../retrieval";
import { DEFERRED_WRITE_TEXT, executeToolCall, findToolDefinition } from "../../tools";
import { toolFailure } from "../../tools/results";
import type { ToolCall, ToolContext, ToolResult } from "../../tools/types";
import { chatLog } from "../chatLog";
import type { ChatMessage } from "../turnTypes";
import { recordLookupMiss } from "./lookupMisses";
import { modelToolResult, type ModelToolResultBlock } from "./modelToolResult";
import { cacheRead, cachedRead, forgetSessionReads, readCacheKey, SESSION_MACHINE } from "./readCache";
import { isWriteCall, PREFETCH_TOOLS, READ_TOOLS } from "./toolLists";
import { finishedMessage } from "./toolMessages";

export const PREFETCH_WORKERS = 4;

export const MULTIPLE_WRITES_TEXT =
  "You attempted multiple write/modification actions in a single turn. The system enforces one write at a time. Re-issue this exact action in your NEXT turn after the previous write completes — do not skip it.";

const appendAfterWrite = (path: string) =>
  `This append follows another write to "${path}" in the same response. Nothing was added. Send it in your next response, after that call's result: one part per response, and a draft's next part needs the draft id the first part returns.`;

const renderBeforeApproval = (path: string) =>
  `"${path}" is waiting for its approval card in this response, so the page on disk is the old one. Run render_check after the write is approved.`;

const DRAFTING_TOOLS = new Set(["write_workspace_file", "append_workspace_file"]);
const PAGE_WRITING_TOOLS = new Set(["write_workspace_file", "append_workspace_file", "edit_workspace_file", "versions"]);
const GATED: ReadonlySet<string> = new Set(GATED_TOOLS);

/** A call of the round as the stream completed it, with its placeholder message. */
export interface RoundCall {
  id: string;
  name: string;
  input: Record<string, unknown>;
  placeholder: ChatMessage;
}

export interface RoundSetting {
  context: ToolContext;
  /** A case is bound to the conversation (gated reads are not served from the cache then). */
  caseBound: boolean;
  /** The tool-text cap of the route. */
  cap: number;
  /** Told of each finished tool message. */
  onMessage: (message: ChatMessage) => void;
}

export interface RoundOutcome {
  results: ModelToolResultBlock[];
  messages: ChatMessage[];
  pending: boolean;
  /** The texts of the procedures read that apply here. */
  procedures: string[];
}

const pathOf = (call: ToolCall) => (typeof call.arguments?.path === "string" ? call.arguments.path.trim() : "");
const isRecord = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);

/** Runs `tasks` with at most `workers` of them at a time. */
async function inParallel<T>(tasks: (() => Promise<T>)[], workers: number): Promise<T[]> {
  const results: T[] = new Array(tasks.length);
  let next = 0;
  const worker = async () => {
    while (next < tasks.length) {
      const at = next++;
      results[at] = await tasks[at]();
    }
  };
  await Promise.all(Array.from({ length: Math.min(workers, tasks.length) }, worker));
  return results;
}

function procedureText(result: ToolResult): string | null {
  if (result.toolName !== "get_procedure" || !result.success || !isRecord(result.data)) return null;
  const data = result.data;
  if (typeof data.valid_for === "string" && data.valid_for.startsWith("DOES NOT APPLY")) return null;
  return [String(data.procedure ?? ""), JSON.stringify(data.fields ?? {}), String(data.text ?? "")].join("\n");
}

function rememberMachine(result: ToolResult, setting: RoundSetting): void {
  const { context } = setting;
  if (result.toolName !== "get_index_area" || !result.success || context.equipmentKey || !context.sessionId) return;
  const data = result.data;
  if (isRecord(data) && data.area === "overview" && typeof data.machine === "string" && data.machine !== "") {
    SESSION_MACHINE.set(context.sessionId, data.machine);
  }
}

const isDraftPart = (result: ToolResult) => isRecord(result.data) && result.data.drafted === true;

export async function dispatchRound(calls: readonly RoundCall[], setting: RoundSetting): Promise<RoundOutcome> {
  const { context, caseBound } = setting;
  const session = context.sessionId;
  const asCall = (c: RoundCall): ToolCall => ({ name: c.name, arguments: c.input });
  const keys = calls.map((c) => readCacheKey(c.name, c.input));
  const fromCache = (at: number): ToolResult | undefined => {
    const name = calls[at].name;
    if (!READ_TOOLS.has(name) || (caseBound && GATED.has(name))) return undefined;
    return cachedRead(session, keys[at]);
  };

  // The leading run of prefetch tools, when it holds two or more calls.
  let lead = 0;
  while (lead < calls.length && PREFETCH_TOOLS.has(calls[lead].name)) lead++;
  const prefetched = new Map<number, ToolResult>();
  if (lead >= 2) {
    const started = Date.now();
    const todo = [...Array(lead).keys()].filter((at) => !fromCache(at));
    const answers = await inParallel(
      todo.map((at) => () => executeToolCall(asCall(calls[at]), context)),
      PREFETCH_WORKERS,
    );
    todo.forEach((at, i) => prefetched.set(at, answers[i]));
    chatLog.info(`prefetched ${todo.length} of ${lead} calls in ${Date.now() - started} ms`);
  }

  const outcome: RoundOutcome = { results: [], messages: [], pending: false, procedures: [] };
  let writeTaken = false;
  const draftedPaths = new Set<string>();
  const cardPaths = new Set<string>();

  for (let at = 0; at < calls.length; at++) {
    const call = calls[at];
    const toolCall = asCall(call);
    const path = pathOf(toolCall);
    const write = isWriteCall(toolCall);
    let shown: ToolResult;
    let told: ToolResult;

    if (write && writeTaken) {
      chatLog.info(`${call.name} deferred: one at a time`);
      shown = toolFailure(call.name, DEFERRED_WRITE_TEXT);
      told = toolFailure(call.name, MULTIPLE_WRITES_TEXT);
    } else if (call.name === "append_workspace_file" && path !== "" && draftedPaths.has(path)) {
      shown = told = toolFailure(call.name, appendAfterWrite(path));
    } else if (call.name === "render_check" && path !== "" && cardPaths.has(path)) {
      shown = told = toolFailure(call.name, renderBeforeApproval(path));
    } else {
      const cached = fromCache(at);
      if (cached) {
        chatLog.info(`cache hit: ${call.name}`);
        if (call.name === "read_workspace_file" && isRecord(cached.data) && typeof cached.data.mode === "string") {
          rememberReadView(context.orgId, path, cached.data.mode as ReadView);
        }
        shown = told = cached;
      } else {
        chatLog.info(`tool ${call.name} started`);
        shown = told = prefetched.get(at) ?? (await executeToolCall(toolCall, context));
        chatLog.info(`tool ${call.name} ${shown.success ? "done" : `failed: ${shown.error}`}`);
        await afterRun(toolCall, keys[at], shown, setting);
      }
    }

    if (write && shown.success) writeTaken = true;
    if (DRAFTING_TOOLS.has(call.name) && path !== "") draftedPaths.add(path);
    if (PAGE_WRITING_TOOLS.has(call.name) && shown.confirmation && path !== "") cardPaths.add(path);
    if (shown.confirmation) outcome.pending = true;
    const procedure = procedureText(shown);
    if (procedure) outcome.procedures.push(procedure);

    const message = finishedMessage(call.placeholder, call.input, shown);
    setting.onMessage(message);
    outcome.messages.push(message);
    outcome.results.push(modelToolResult(call.id, told, setting.cap));
  }
  return outcome;
}

/** What a call that ran changes: the misses, the remembered machine, the caches and the window's views. */
async function afterRun(call: ToolCall, key: string, result: ToolResult, setting: RoundSetting): Promise<void> {
  const { context } = setting;
  await recordLookupMiss(context.orgId, call.name, call.arguments, result);
  rememberMachine(result, setting);
  if (!result.success) return;
  if (READ_TOOLS.has(call.name)) cacheRead(context.sessionId, key, result);
  else if (!result.confirmation && !PREFETCH_TOOLS.has(call.name) && call.name !== "run_python") forgetSessionReads(context.sessionId);
  if (!result.confirmation && findToolDefinition(call.name)?.requiresConfirmation && !isDraftPart(result)) {
    sendPageEvent(PAGE_EVENTS.workspaceChanged);
  }
}
