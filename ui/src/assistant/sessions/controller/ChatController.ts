// One conversation at a time for the chat panel: the state the panel shows
// and the operations on it. The operations live in the modules beside this
// one (sending, the cards, attachments, sessions, editing); this class holds
// what they share: the state and its listeners, the synchronous busy guard,
// the running request and its stop, and the session's allowances.
import { newId } from "../../../foundation/data";
import { pythonCancel } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { countWorkspaceChange } from "../../../foundation/workspace";
import { cancelModelRequest, type ProviderKind } from "../../../model";
import { chatLog } from "../../chat/chatLog";
import { stopTurn } from "../../chat/turns";
import type { ChatMessage } from "../../chat/turnTypes";
import type { ToolCall } from "../../tools/types";
import { mayChangeWorkspace, noAllowances, preApprovedCall, type Allowances } from "../approvals/preApproval";
import { condenseSession, type Condensation } from "../condense/condenseSession";
import { insertSession, listSessions } from "../store/sessionRows";
import { initialChatState, upsertMessages, type ChatState } from "./chatState";
import { rememberSession } from "./rememberedSessions";

type Patch = Partial<ChatState> | ((state: ChatState) => Partial<ChatState>);

const CHECK_MS = 50;
export const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export class ChatController {
  private state: ChatState;
  private readonly listeners = new Set<() => void>();
  /** Set synchronously when a turn or an approved call starts, so a second send in the same instant is ignored. */
  busy = false;
  /** The request id of the running turn, under which it is stopped. */
  runningRequest: string | null = null;
  /** Ends a wait for a condensation (set while one waits). */
  endWait: (() => void) | null = null;
  /** Counts sends, so a late answer can tell whether its send is still the newest. */
  sendGeneration = 0;
  private readonly allowed = new Map<string, Allowances>();
  private readonly creating = new Map<string, Promise<void>>();

  constructor(sessionId = newId()) {
    this.state = initialChatState(sessionId);
  }

  getState = (): ChatState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  set(patch: Patch): void {
    const changes = typeof patch === "function" ? patch(this.state) : patch;
    this.state = { ...this.state, ...changes };
    for (const listener of [...this.listeners]) listener();
  }

  /** The signed-in user and the current space, as the operations start. */
  who(): { userId: string; spaceId: string } {
    const { currentUserId, orgId } = useSpaceStore.getState();
    return { userId: currentUserId, spaceId: orgId };
  }

  isCurrent(sessionId: string): boolean {
    return this.state.currentSessionId === sessionId;
  }

  /** Changes the view only while the session is the one shown. */
  setIfCurrent(sessionId: string, patch: Patch): void {
    if (this.isCurrent(sessionId)) this.set(patch);
  }

  showMessages(sessionId: string, ...messages: ChatMessage[]): void {
    this.setIfCurrent(sessionId, (s) => ({ messages: upsertMessages(s.messages, messages) }));
  }

  allowancesOf(sessionId: string): Allowances {
    let allowed = this.allowed.get(sessionId);
    if (!allowed) this.allowed.set(sessionId, (allowed = noAllowances()));
    return allowed;
  }

  /**
   * Told of every call that is let run, with its card or without: one that
   * may change the workspace counts as a change before it is made, which ends
   * the allowance of every command, in every session.
   */
  letRun(call: ToolCall): void {
    if (mayChangeWorkspace(call)) countWorkspaceChange();
  }

  /** The pre-approval a turn of the session is given. */
  preApproval(sessionId: string): (call: ToolCall) => boolean {
    const allowed = this.allowancesOf(sessionId);
    return (call) => {
      const runs = preApprovedCall(call, allowed);
      if (runs) this.letRun(call);
      return runs;
    };
  }

  remember(sessionId: string): void {
    const { userId, spaceId } = this.who();
    if (userId && spaceId) rememberSession(userId, spaceId, sessionId);
  }

  /**
   * Stores the session's row when it is not stored yet; true when this call
   * made it (with `title`). Two callers at once share one insert.
   */
  async ensureSessionRow(sessionId: string, title: string | null): Promise<boolean> {
    if (this.isCurrent(sessionId) && this.state.sessionStored) return false;
    const running = this.creating.get(sessionId);
    if (running) {
      await running;
      return false;
    }
    const { userId, spaceId } = this.who();
    const insert = insertSession({ id: sessionId, userId, spaceId, title, modelMode: this.state.modelMode });
    this.creating.set(sessionId, insert);
    try {
      await insert;
    } finally {
      this.creating.delete(sessionId);
    }
    this.setIfCurrent(sessionId, { sessionStored: true, titleSet: title !== null });
    return true;
  }

  /** Shortens the session in the background; the view takes the summary while it shows the session. */
  startCondensation(sessionId: string, route?: ProviderKind): Promise<Condensation> {
    const run = condenseSession(sessionId, route);
    void run.then((c) => {
      if (c.outcome === "shortened" && c.summary) this.setIfCurrent(sessionId, { latestSummary: c.summary, contextFullness: 0.5 });
    });
    return run;
  }

  async refreshSessionsIfShown(): Promise<void> {
    if (!this.state.showHistory) return;
    try {
      this.set({ sessions: await listSessions(this.who().spaceId) });
    } catch (e) {
      chatLog.warn("the session list could not be read", e);
    }
  }

  /** Ends a condensation wait, stops the running request and the session's calculations. */
  stopStreaming = (): void => {
    this.endWait?.();
    const sessionId = this.state.currentSessionId;
    const requestId = this.runningRequest;
    // A turn that has not begun its request yet ends at once when it does.
    if (requestId && stopTurn(requestId)) return;
    if (requestId) cancelModelRequest(requestId);
    pythonCancel(sessionId).catch((e) => chatLog.warn("the calculations could not be stopped", e));
  };

  /** Stops what runs and waits for it, `checks` times 50 ms; false when it still runs. */
  async stopAndWait(checks: number): Promise<boolean> {
    if (!this.busy) return true;
    this.stopStreaming();
    for (let i = 0; i < checks && this.busy; i++) await sleep(CHECK_MS);
    return !this.busy;
  }
}
