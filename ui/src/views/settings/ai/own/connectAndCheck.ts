// "Connect and check": save the connection, run the connection check with the
// model's remembered window, and keep what the check found only while the
// saved connection is still the one that was checked.
import { activeTurnCount } from "../../../../assistant/chat/turns";
import { ownModelSetConfig } from "../../../../foundation/native";
import type { MaxTokensField, OwnModelConfig, OwnModelState } from "../../../../model/own/ownModelConfig";
import { readOwnModelState } from "../../../../model/own/ownModelConfig";
import {
  checkOwnModel,
  describeOwnModelCheck,
  lastCheckFromResult,
  ownModelSettingsFromCheck,
  type OwnModelCheckResult,
} from "../../../../ownModelCheck";
import { savedAddress } from "./addressRules";
import { ANSWERING_REFUSAL } from "./ownModelTexts";

export interface ConnectionForm {
  address: string;
  key: string;
  model: string;
  maxTokensField: MaxTokensField;
  vision: boolean;
}

export type CheckTone = "normal" | "amber" | "red";

export interface CheckVerdict {
  result: OwnModelCheckResult;
  text: string;
  tone: CheckTone;
}

export type ConnectPhase = "saving" | "checking";

export class ConnectRefused extends Error {}

export const toneOf = (result: OwnModelCheckResult): CheckTone =>
  result.state === "ready" ? "normal" : result.state === "chat_only" ? "amber" : "red";

/** The configuration to save: what was checked before is kept only for the same address and model. */
export function configToSave(form: ConnectionForm, stored: OwnModelConfig | null): OwnModelConfig {
  const base_url = savedAddress(form.address);
  const model = form.model.trim();
  const same = stored !== null && stored.base_url === base_url && stored.model === model;
  return {
    base_url,
    model,
    max_tokens_field: form.maxTokensField,
    context_window: same ? stored.context_window : null,
    vision: form.vision,
    tools: same ? stored.tools : true,
    last_check: same ? stored.last_check : null,
  };
}

const sameConnection = (a: OwnModelConfig | null, b: OwnModelConfig) => a !== null && a.base_url === b.base_url && a.model === b.model;

export async function connectAndCheck(
  form: ConnectionForm,
  stored: OwnModelConfig | null,
  windows: Readonly<Record<string, number>>,
  onPhase: (phase: ConnectPhase, state?: OwnModelState) => void,
): Promise<CheckVerdict> {
  if (activeTurnCount() > 0) throw new ConnectRefused(ANSWERING_REFUSAL);
  onPhase("saving");
  const config = configToSave(form, stored);
  const key = form.key.trim() === "" ? null : form.key;
  const saved = (await ownModelSetConfig(config, key)) as OwnModelState;
  onPhase("checking", saved);

  const known = windows[config.model] ?? config.context_window ?? null;
  const result = await checkOwnModel(config.base_url, known);

  const now = await readOwnModelState();
  if (sameConnection(now.config, config)) {
    const settings = ownModelSettingsFromCheck(result, now.config);
    if (settings)
      await ownModelSetConfig({ ...now.config!, ...settings, last_check: lastCheckFromResult(result, new Date()) }, null);
  }
  return { result, text: describeOwnModelCheck(result), tone: toneOf(result) };
}
