// The System Index tab's reads: the machines' roots and every area of the
// space, each presented, under the families a settled reading refreshes.
import { useQuery } from "@tanstack/react-query";

import { listIndexAreas, listSystemIndexes, type PresentedIndexRow } from "../../../knowledge/index";
import { documentKeys } from "../../documents/shared/queries";

export const indexViewKeys = {
  roots: (space: string) => documentKeys.indexes(space),
  areas: (space: string) => ["knowledge-index-rows", "areas", space] as const,
};

export function useIndexRoots(space: string) {
  return useQuery({ queryKey: indexViewKeys.roots(space), queryFn: () => listSystemIndexes(space), enabled: space !== "" });
}

/** The areas of every machine, by machine key. */
export function useIndexAreas(space: string) {
  return useQuery({
    queryKey: indexViewKeys.areas(space),
    queryFn: async () => {
      const byMachine = new Map<string, PresentedIndexRow[]>();
      for (const area of await listIndexAreas(space)) {
        const list = byMachine.get(area.equipment_key) ?? [];
        list.push(area);
        byMachine.set(area.equipment_key, list);
      }
      return byMachine;
    },
    enabled: space !== "",
  });
}
