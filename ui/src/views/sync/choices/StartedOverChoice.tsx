// The question after another computer started the repository over: become a
// copy of it, or keep this laptop's work and add it.
import { ConfirmButton } from "../../common/ConfirmButton";
import { ErrorLine } from "../parts";
import { useJoin } from "./useJoin";

export interface StartedOverChoiceProps {
  space: string;
  /** The computer that started the repository over. */
  computer: string;
  team: boolean;
}

function copyQuestion(computer: string, team: boolean): string {
  return team
    ? `Make this laptop a copy of ${computer}? What this laptop holds of the team space goes: knowledge, machine model, cases, notes and files. Your chats stay. Earlier versions kept on this laptop stay in Versions.`
    : `Make this laptop a copy of ${computer}? Everything of yours on this laptop goes: knowledge, machine model, cases, chats, notes and files. Earlier versions kept on this laptop stay in Versions.`;
}

export function StartedOverChoice({ space, computer, team }: StartedOverChoiceProps) {
  const { running, error, join } = useJoin(space);
  return (
    <div className="sync-choice" role="group" aria-label="Started over">
      <p className="sync-choice-title">{computer} started the repository over</p>
      <p>What is in sync is now exactly what {computer} has. Choose what this laptop does.</p>
      <ErrorLine text={error} />
      <div className="sync-choice-options">
        <div className="sync-choice-option">
          <ConfirmButton
            className="button primary"
            question={copyQuestion(computer, team)}
            confirmLabel="Make it a copy"
            disabled={running !== null}
            onConfirm={() => join("mirror")}
          >
            {running === "mirror" ? "Copying" : `Make this laptop a copy of ${computer}`}
          </ConfirmButton>
          <span className="sync-hint">Right when {computer} is the one you trust. This laptop's own work is removed.</span>
        </div>
        <div className="sync-choice-option">
          <button className="button" disabled={running !== null} onClick={() => void join("add")}>
            {running === "add" ? "Combining" : "Keep this laptop’s work and add it"}
          </button>
          <span className="sync-hint">Both stay, including anything both laptops have under different ids.</span>
        </div>
      </div>
    </div>
  );
}
