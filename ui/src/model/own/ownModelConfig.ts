// The saved connection to the user's own model server, as the native side
// reports it, and the part of it a request body is built from.
import { ownModelStatus } from "../../foundation/native";

export type MaxTokensField = "max_tokens" | "max_completion_tokens" | "both";

export interface OwnModelLastCheck {
  state: string;
  reason: string | null;
  window: number | null;
  read: string | null;
  at: string;
}

export interface OwnModelConfig {
  base_url: string;
  model: string;
  max_tokens_field: MaxTokensField;
  context_window: number | null;
  vision: boolean;
  tools: boolean;
  last_check: OwnModelLastCheck | null;
}

export interface OwnModelState {
  config: OwnModelConfig | null;
  has_key: boolean;
}

/** What `toChatCompletionsBody` needs of the configuration. */
export interface OwnModelProfile {
  model: string;
  vision: boolean;
  maxTokensField: MaxTokensField;
  contextWindow: number | null;
}

export const profileOfConfig = (config: OwnModelConfig): OwnModelProfile => ({
  model: config.model,
  vision: config.vision === true,
  maxTokensField: config.max_tokens_field ?? "max_tokens",
  contextWindow: config.context_window ?? null,
});

export const readOwnModelState = () => ownModelStatus() as Promise<OwnModelState>;
