// Below the upload tiles: what the space's first machine still lacks, as the
// kinds of document that would cover it, read again every 30 s.
import { useQuery } from "@tanstack/react-query";

import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { suggestNextDocuments } from "../../../knowledge/spine";
import { documentKeys, useMachines } from "../shared/queries";
import { UPLOAD_TEXTS } from "../shared/texts";

export const GAPS_REFRESH_MS = 30_000;

export function GapsCard() {
  const space = useSpaceStore((s) => s.orgId);
  const machine = useMachines().data?.[0];
  const key = machine?.equipmentKey ?? "";
  const gaps = useQuery({
    queryKey: [...documentKeys.suggestions(space, key), "upload"],
    queryFn: () => suggestNextDocuments(space, key),
    enabled: key !== "",
    refetchInterval: GAPS_REFRESH_MS,
  });
  const suggestions = gaps.data ?? [];
  if (!machine || suggestions.length === 0) return null;
  return (
    <section className="upload-gaps" aria-label={UPLOAD_TEXTS.gaps(machine.displayName || key)}>
      <h3>{UPLOAD_TEXTS.gaps(machine.displayName || key)}</h3>
      <ul>
        {suggestions.map((s) => (
          <li key={s.domainTitle}>{UPLOAD_TEXTS.gapLine(s.domainTitle, s.suggestion)}</li>
        ))}
      </ul>
    </section>
  );
}
