// One quick question to the current model route, answered from the system
// text of the space's knowledge; and a case made from the question.
import { queryClient } from "../../foundation/data";
import { useInvestigationStore } from "../../foundation/stores/investigationStore";
import { useUIStore } from "../../foundation/stores/uiStore";
import { completeText, currentModelProvider } from "../../model";
import { createInvestigation } from "../../assistant/cases";
import { openCaseTab } from "../../assistant/cases";
import { QUICK_ASK_ANSWER_TOKENS, QUICK_ASK_PURPOSE } from "./quickAskTexts";
import { quickAskSystemText } from "./quickAskSystem";

export async function askQuickly(orgId: string, question: string, signal?: AbortSignal): Promise<string> {
  const system = await quickAskSystemText(orgId, question);
  return completeText(
    currentModelProvider(),
    { purpose: QUICK_ASK_PURPOSE, system, user: question, maxTokens: QUICK_ASK_ANSWER_TOKENS },
    signal,
  );
}

/** Makes the question a case of the space, opens its tab and the chat; answers the case id. */
export async function startCaseFromQuestion(orgId: string, userId: string, question: string): Promise<string> {
  const title = question.trim();
  const id = await createInvestigation(orgId, userId, title);
  await queryClient.invalidateQueries({ queryKey: ["investigations"] });
  useInvestigationStore.getState().setActiveInvestigation(id, "ui");
  openCaseTab(id, title);
  useUIStore.getState().setChatPanelOpen(true);
  return id;
}
