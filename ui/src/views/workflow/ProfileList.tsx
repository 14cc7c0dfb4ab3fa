// "Your workflows": the space's shared profiles and the user's own, with the
// one in use marked, and the buttons that switch and delete them.
import { ConfirmButton } from "../common/ConfirmButton";
import type { ProfileRow } from "../../workflow/profile";
import { Section } from "../settings/parts";
import { deleteQuestion, scopeWords } from "./workflowTexts";

export interface ProfileListProps {
  rows: ProfileRow[] | null;
  failure: string | null;
  teamSpace: boolean;
  justSaved: string | null;
  editing: string | null;
  busy: boolean;
  onNew: () => void;
  onExample: () => void;
  onEdit: (row: ProfileRow) => void;
  onUse: (row: ProfileRow, on: boolean) => void;
  onDelete: (row: ProfileRow) => void;
}

function ProfileItem({ row, props }: { row: ProfileRow; props: ProfileListProps }) {
  const { teamSpace, justSaved, editing, busy, onEdit, onUse, onDelete } = props;
  // A shared profile of a team space is gone for everyone: that asks first.
  const asks = teamSpace && row.scope === "org";
  return (
    <li className={row.id === editing ? "workflow-item editing" : "workflow-item"}>
      <div className="workflow-item-text">
        <button className="workflow-item-name" title="Edit this workflow" onClick={() => onEdit(row)}>
          {row.name || "Unnamed workflow"}
        </button>
        <span className="workflow-item-scope muted">
          {scopeWords(row.scope, teamSpace)}
          {row.id === justSaved && " · just saved"}
        </span>
      </div>
      <div className="workflow-item-actions">
        {row.isActive ? (
          <>
            <span className="workflow-in-use">In use</span>
            <button className="button small" disabled={busy} onClick={() => onUse(row, false)}>
              Turn off
            </button>
          </>
        ) : (
          <button className="button small" disabled={busy} onClick={() => onUse(row, true)}>
            Use
          </button>
        )}
        {asks ? (
          <ConfirmButton className="button small quiet" disabled={busy} question={deleteQuestion(row.name)} team onConfirm={() => onDelete(row)}>
            Delete this workflow
          </ConfirmButton>
        ) : (
          <button className="button small quiet" disabled={busy} onClick={() => onDelete(row)}>
            Delete this workflow
          </button>
        )}
      </div>
    </li>
  );
}

export function ProfileList(props: ProfileListProps) {
  const { rows, failure, onNew, onExample } = props;
  return (
    <Section title="Your workflows" hint="Set up as many as you need, one per way of working. Zelt uses one at a time.">
      <div className="settings-actions">
        <button className="button" onClick={onExample}>
          Start from an example
        </button>
        <button className="button primary" onClick={onNew}>
          New
        </button>
      </div>
      {failure ? (
        <p className="failed">Could not read the workflows: {failure}</p>
      ) : rows === null ? (
        <ul className="workflow-list loading" aria-label="Loading workflows">
          {[0, 1].map((i) => (
            <li key={i} className="workflow-item placeholder" />
          ))}
        </ul>
      ) : rows.length === 0 ? (
        <p className="workflow-empty muted">None yet. Zelt default applies.</p>
      ) : (
        <ul className="workflow-list">
          {rows.map((row) => (
            <ProfileItem key={row.id} row={row} props={props} />
          ))}
        </ul>
      )}
    </Section>
  );
}
