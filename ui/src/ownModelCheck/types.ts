// The outcome of a connection check of the user's own model server, and the
// record of it that the own-model configuration keeps.

export interface SampleReadOutcome {
  outcome: "ok" | "invalid" | "failed";
  /** "ok" when the configuration says the model sees images. */
  figures: "ok" | "skipped_no_vision";
  detail?: string;
}

export type OwnModelCheckResult =
  | { state: "ready"; seconds: number; window: number; reads?: SampleReadOutcome }
  | { state: "chat_only"; seconds: number; window: number; refused: boolean; ollama: boolean; reads?: SampleReadOutcome }
  | { state: "context_too_small"; ollama: boolean; window: number | null; toolsRefused: boolean }
  | { state: "failed"; reason: string; toolsRefused?: boolean; window?: number | null }
  | { state: "stopped" };

export type OwnModelCheckState = OwnModelCheckResult["state"];

/** What `last_check` holds: the parts that are not known are left out. */
export interface LastCheck {
  state: OwnModelCheckState;
  reason?: string;
  window?: number;
  read?: SampleReadOutcome["outcome"];
  at: string;
}
