// What every place that needs a model shows while this build has none to
// ask: one sentence and the way to Settings, under AI.
import { useSettingsStore } from "../../foundation/stores/settingsStore";
import "./connectModel.css";

export const CONNECT_MODEL = "Connect your model";
export const CONNECT_MODEL_TEXT =
  "This build of Zelt has no models of its own: it reads and answers through a model server you run, such as Ollama, LM Studio, vLLM or a company gateway.";

export function ConnectModelNotice({ compact = false, onOpened }: { compact?: boolean; onOpened?: () => void }) {
  return (
    <div className={compact ? "connect-model compact" : "connect-model"} role="note">
      <p className="connect-model-text">{CONNECT_MODEL_TEXT}</p>
      <button
        type="button"
        className="button primary"
        onClick={() => {
          useSettingsStore.getState().openSettings("ai");
          onOpened?.();
        }}
      >
        {CONNECT_MODEL}
      </button>
    </div>
  );
}
