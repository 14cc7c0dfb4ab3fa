// The question after connecting to a repository that already holds knowledge
// while this laptop has its own: use what is in sync, or keep both.
import type { KnowledgeCounts } from "../../../foundation/native";
import { describeKnowledge } from "../../../sync/describe";
import { ConfirmButton } from "../../common/ConfirmButton";
import { ErrorLine } from "../parts";
import { JOIN_ADD_HINT, JOIN_REPLACE_HINT, JOIN_REPLACE_QUESTION } from "../syncTexts";
import { useJoin } from "./useJoin";

export interface SyncJoinChoiceProps {
  space: string;
  remote: KnowledgeCounts;
  local: KnowledgeCounts;
  /** The names of the repository's other computers. */
  computers: string[];
}

function sharedText(shared: number, computers: string): string {
  if (shared <= 0) return ".";
  if (shared === 1) return `, and one of its manuals is a file ${computers} already read.`;
  return `, and ${shared} of its manuals are files ${computers} already read.`;
}

export function SyncJoinChoice({ space, remote, local, computers }: SyncJoinChoiceProps) {
  const { running, error, join } = useJoin(space);
  const who = computers.length > 0 ? computers.join(" and ") : "your other laptop";
  const shared = local.shared_documents ?? 0;
  return (
    <div className="sync-choice" role="group" aria-label="Join choice">
      <p className="sync-choice-title">{who} already has knowledge in sync</p>
      <p>In sync: {describeKnowledge(remote)}.</p>
      <p>
        On this laptop: {describeKnowledge(local)}
        {sharedText(shared, who)}
      </p>
      <ErrorLine text={error} />
      <div className="sync-choice-options">
        <div className="sync-choice-option">
          <ConfirmButton
            className="button primary"
            question={JOIN_REPLACE_QUESTION}
            confirmLabel="Use what is in sync"
            disabled={running !== null}
            onConfirm={() => join("replace")}
          >
            {running === "replace" ? "Replacing" : `Use what is in sync${shared > 0 ? ", recommended" : ""}`}
          </ConfirmButton>
          <span className="sync-hint">{JOIN_REPLACE_HINT}</span>
        </div>
        <div className="sync-choice-option">
          <button className="button" disabled={running !== null} onClick={() => void join("add")}>
            {running === "add" ? "Combining" : `Keep both${shared > 0 ? "" : ", recommended"}`}
          </button>
          <span className="sync-hint">{JOIN_ADD_HINT}</span>
        </div>
      </div>
    </div>
  );
}
