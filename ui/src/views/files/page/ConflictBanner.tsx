// The file changed elsewhere while the user edited it: they choose which text stays.
import { PAGE_TEXTS as T } from "./pageTexts";

export function ConflictBanner({ onLoad, onKeep }: { onLoad: () => void; onKeep: () => void }) {
  return (
    <div className="page-conflict" role="alert">
      <span>{T.conflict}</span>
      <span className="page-conflict-actions">
        <button className="page-button" onClick={onLoad}>
          {T.loadNewVersion}
        </button>
        <button className="page-button primary" onClick={onKeep}>
          {T.keepMyEdits}
        </button>
      </span>
    </div>
  );
}
