// The saved connection to the user's own model as the views know it: read
// again as each view that needs it opens and when the AI page changes it. A build without
// the hosted models needs one before anything can be asked of a model.
import { useQuery } from "@tanstack/react-query";

import { queryClient } from "../../foundation/data";
import { hostedModelsAvailable } from "../../model";
import { readOwnModelState, type OwnModelState } from "../../model/own/ownModelConfig";

export const OWN_MODEL_CONNECTION_KEY = ["own-model-connection"] as const;

export function useOwnModelConnection() {
  return useQuery<OwnModelState>({ queryKey: OWN_MODEL_CONNECTION_KEY, queryFn: readOwnModelState, staleTime: 0, retry: false }, queryClient);
}

/** After the AI page saved or forgot the connection. */
export function refreshOwnModelConnection(): void {
  void queryClient.invalidateQueries({ queryKey: OWN_MODEL_CONNECTION_KEY });
}

/**
 * True when a model is needed and there is none to ask: this build has no
 * hosted models and no own model is connected. Unknown (still reading, or a
 * read that failed) counts as not needed, so that the model route's own
 * sentence speaks instead.
 */
export function useModelMissing(): boolean {
  const connection = useOwnModelConnection();
  return !hostedModelsAvailable() && connection.isSuccess && connection.data.config === null;
}
