// The model a turn talks to: the route of the settings, and on it the class
// and effort of the preferred model, the id the turn reports and prices, the
// context window it plans with and the cap on each tool's text.
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import {
  CLASS_EFFORTS,
  currentProviderKind,
  HOSTED_MODEL_IDS,
  modelProviderFor,
  ownModelPromptBudget,
  type ModelClass,
  type ModelProvider,
  type ProviderKind,
} from "../../../model";
import { readOwnModelState } from "../../../model/own/ownModelConfig";
import { HOSTED_TOOL_TEXT_CAP, ownToolTextCap } from "../dispatch/modelToolResult";

export const ANSWER_TOKENS = 16_000;
export const HOSTED_CONTEXT_WINDOW = 200_000;
export const OWN_MODEL_ID = "own-model";

export interface TurnModel {
  provider: ModelProvider;
  kind: ProviderKind;
  modelClass: ModelClass;
  effort?: string;
  modelId: string;
  contextWindow: number;
  toolTextCap: number;
  /** The own server's model name, shown under its answers. */
  servedBy?: string;
}

/** The class whose hosted model is the preferred one; standard for any other id. */
export function classOfModel(modelId: string): ModelClass {
  const found = (Object.keys(HOSTED_MODEL_IDS) as ModelClass[]).find((c) => HOSTED_MODEL_IDS[c] === modelId);
  return found ?? "standard";
}

export async function turnModel(): Promise<TurnModel> {
  const kind = currentProviderKind();
  const modelClass = classOfModel(useSettingsStore.getState().preferredModel);
  const base = { provider: modelProviderFor(kind), kind, modelClass, effort: CLASS_EFFORTS[modelClass] };
  if (kind !== "own_server") {
    return { ...base, modelId: HOSTED_MODEL_IDS[modelClass], contextWindow: HOSTED_CONTEXT_WINDOW, toolTextCap: HOSTED_TOOL_TEXT_CAP };
  }
  const config = (await readOwnModelState().catch(() => null))?.config ?? null;
  const budget = ownModelPromptBudget(ANSWER_TOKENS, config?.context_window);
  const name = config?.model?.trim() ?? "";
  return {
    ...base,
    modelId: name ? `${OWN_MODEL_ID}:${name}` : OWN_MODEL_ID,
    contextWindow: budget,
    toolTextCap: ownToolTextCap(budget),
    ...(name ? { servedBy: name } : {}),
  };
}
