// The reads behind the case views, each under the case keys and read again
// on its own clock: the list every 4 s, the open case every 1.5 s (its one
// row only) and its sub-cases every 3 s, so what the assistant records shows
// while the user looks.
import { useQuery } from "@tanstack/react-query";

import { getInvestigation, listCaseSummaries } from "../../assistant/cases";
import { investigationKeys } from "../../foundation/data";

export const LIST_REFRESH_MS = 4_000;
export const CASE_REFRESH_MS = 1_500;
export const CHILDREN_REFRESH_MS = 3_000;

/** The space's top-level cases. */
export function useCaseList(space: string) {
  return useQuery({
    queryKey: investigationKeys.all(space),
    queryFn: () => listCaseSummaries(space, null),
    refetchInterval: LIST_REFRESH_MS,
    enabled: space !== "",
  });
}

/** One case, or null when there is none with that id. */
export function useCase(id: string) {
  return useQuery({
    queryKey: investigationKeys.detail(id),
    queryFn: () => getInvestigation(id),
    refetchInterval: CASE_REFRESH_MS,
    enabled: id !== "",
  });
}

export function useCaseChildren(space: string, id: string) {
  return useQuery({
    queryKey: investigationKeys.children(id),
    queryFn: () => listCaseSummaries(space, id),
    refetchInterval: CHILDREN_REFRESH_MS,
    enabled: space !== "" && id !== "",
  });
}
