// What every place that needs a model shows while this build has none to
// ask: one sentence and the way to Settings, under AI. The chat panel's
// notice gives way while a view beside it already shows one, so the window
// says it once.
import { useEffect, useSyncExternalStore } from "react";

import { useSettingsStore } from "../../foundation/stores/settingsStore";
import "./connectModel.css";

export const CONNECT_MODEL = "Connect your model";
export const CONNECT_MODEL_TEXT =
  "This build of Zelt has no models of its own: it reads and answers through a model server you run, such as Ollama, LM Studio, vLLM or a company gateway.";

// How many notices the views show now, for the one that gives way.
let shownInViews = 0;
const listeners = new Set<() => void>();
const told = () => listeners.forEach((l) => l());
const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => listeners.delete(listener);
};

/** True while a view shows the notice, so the one beside it can give way. */
export const useConnectNoticeInViews = (): boolean => useSyncExternalStore(subscribe, () => shownInViews > 0);

export interface ConnectModelNoticeProps {
  compact?: boolean;
  onOpened?: () => void;
  /** The notice that gives way to the views' own (the chat panel's): not counted among them. */
  givesWay?: boolean;
}

export function ConnectModelNotice({ compact = false, onOpened, givesWay = false }: ConnectModelNoticeProps) {
  useEffect(() => {
    if (givesWay) return;
    shownInViews++;
    told();
    return () => {
      shownInViews--;
      told();
    };
  }, [givesWay]);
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
