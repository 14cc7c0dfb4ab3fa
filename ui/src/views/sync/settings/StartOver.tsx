// Making every laptop the same as one of them: this laptop becomes a copy of
// what is in sync, or (owners, and in the personal space) the repository
// starts over from this laptop.
import { useState } from "react";

import { errorText, gitSyncStartOver } from "../../../foundation/native";
import { useSyncStore } from "../../../foundation/stores/syncStore";
import { ConfirmButton } from "../../common/ConfirmButton";
import { useJoin } from "../choices/useJoin";
import { ErrorLine } from "../parts";
import {
  START_OVER_COPY,
  START_OVER_COPY_PERSONAL,
  START_OVER_COPY_TEAM,
  START_OVER_HERE,
  START_OVER_HERE_PERSONAL,
  START_OVER_HERE_TEAM,
  START_OVER_NOTE_MEMBER,
  START_OVER_NOTE_OWNER,
  START_OVER_NOTE_PERSONAL,
} from "../syncTexts";

export function StartOver({ space, team, owner, onChanged }: { space: string; team: boolean; owner: boolean; onChanged: () => void }) {
  const copy = useJoin(space);
  const [startingOver, setStartingOver] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const mayStartOver = !team || owner;

  async function startOver() {
    setStartingOver(true);
    setError(null);
    try {
      useSyncStore.getState().keepCycle(space, await gitSyncStartOver(space));
      onChanged();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setStartingOver(false);
    }
  }

  const busy = startingOver || copy.running !== null;
  return (
    <section className="sync-sub" aria-label="Start over">
      <h4>Start over</h4>
      <div className="sync-actions">
        <ConfirmButton
          question={team ? START_OVER_COPY_TEAM : START_OVER_COPY_PERSONAL}
          confirmLabel="Make it a copy"
          disabled={busy}
          onConfirm={async () => {
            await copy.join("mirror");
            onChanged();
          }}
        >
          {copy.running ? "Copying" : START_OVER_COPY}
        </ConfirmButton>
        {mayStartOver && (
          <ConfirmButton
            question={team ? START_OVER_HERE_TEAM : START_OVER_HERE_PERSONAL}
            confirmLabel="Start over from this laptop"
            disabled={busy}
            onConfirm={startOver}
          >
            {startingOver ? "Starting over" : START_OVER_HERE}
          </ConfirmButton>
        )}
      </div>
      <ErrorLine text={error ?? copy.error} />
      <p className="muted">{!team ? START_OVER_NOTE_PERSONAL : owner ? START_OVER_NOTE_OWNER : START_OVER_NOTE_MEMBER}</p>
    </section>
  );
}
