// A record changed on two computers: Zelt kept one version; "Fine" agrees,
// "Use the other version" restores the other one everywhere.
import { useState } from "react";

import { errorText, syncResolveConflict, type SyncConflict } from "../../../foundation/native";
import { tableLabel } from "../../../sync/tableLabels";
import { ConfirmButton } from "../../common/ConfirmButton";
import { formatDateTime } from "../../../foundation/data/conventions/ago";
import { ErrorLine } from "../parts";

export interface ConflictCardProps {
  conflict: SyncConflict;
  /** The other computer's name, when known. */
  computer: string | null;
  onSettled: (action: "keep" | "restore") => void;
}

export function ConflictCard({ conflict, computer, onSettled }: ConflictCardProps) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const other = computer || "your other laptop";
  const keptHere = conflict.kept === "local";
  const title = keptHere ? conflict.local_title : conflict.remote_title;
  const keptAt = keptHere ? conflict.local_ts : conflict.remote_ts;
  const whose = keptHere ? "this laptop’s" : `${other}’s`;
  const when = keptAt && formatDateTime(keptAt) ? ` (the newer one, ${formatDateTime(keptAt)})` : "";
  const side = keptHere ? other : "This laptop";

  async function resolve(action: "keep" | "restore") {
    setBusy(true);
    setError(null);
    try {
      await syncResolveConflict(conflict.id, action);
      onSettled(action);
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  }

  return (
    <div className="sync-card" role="group" aria-label={`Two versions of "${title}"`}>
      <p className="sync-card-title">Two versions of "{title}"</p>
      <p>
        {tableLabel(conflict.table_name)}, changed on this laptop and on {other}. Zelt kept {whose} version{when}.
      </p>
      <ErrorLine text={error} />
      <div className="sync-actions">
        <button className="button" disabled={busy} onClick={() => void resolve("keep")}>
          Fine
        </button>
        <ConfirmButton
          question={`Use the other version instead? ${side}’s version becomes the current one and goes to your other laptops.`}
          confirmLabel="Use the other version"
          disabled={busy}
          onConfirm={() => resolve("restore")}
        >
          Use the other version
        </ConfirmButton>
      </div>
    </div>
  );
}
