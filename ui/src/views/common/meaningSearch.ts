// Whether meaning search works on this computer, from the embedding engine's
// own answer on a short text: on, or off with the engine's reason. Shared by
// the views that show it and asked again as each one opens, since a model
// folder installed meanwhile is picked up without a restart.
import { useQuery } from "@tanstack/react-query";

import { queryClient } from "../../foundation/data";
import { aiEmbed, errorText } from "../../foundation/native";

export const MEANING_SEARCH_KEY = ["meaning-search"] as const;
const PROBE_TEXT = "pump seal";

export type MeaningSearchState = { on: true } | { on: false; reason: string };

export async function probeMeaningSearch(): Promise<MeaningSearchState> {
  try {
    await aiEmbed([PROBE_TEXT]);
    return { on: true };
  } catch (e) {
    return { on: false, reason: errorText(e) };
  }
}

export function useMeaningSearch() {
  return useQuery({ queryKey: MEANING_SEARCH_KEY, queryFn: probeMeaningSearch, staleTime: 0, retry: false }, queryClient);
}

/** True once the engine said it cannot embed; unknown counts as on, so nothing is said before it answered. */
export function useMeaningSearchOff(): boolean {
  const state = useMeaningSearch();
  return state.isSuccess && !state.data.on;
}

export const WORDS_ONLY_NOTE = "Matches are by words only: meaning search is off on this computer (Settings, under AI).";
