// The command box of an approval card: the command after its prompt, with
// what the eye could miss made visible (see commandText), and below it, for a
// command of several lines, their count and the last line that holds
// something. Both read left to right, whatever the page's direction.
import { Fragment } from "react";

import { commandLines, markedLine, shownLines, type CommandPiece } from "./commandText";

const HIDDEN_TITLE = "A character that is invisible or changes how the line reads";

function Piece({ piece }: { piece: CommandPiece }) {
  switch (piece.kind) {
    case "text":
      return <>{piece.text}</>;
    case "char":
      return (
        <span className="approval-mark" title={HIDDEN_TITLE}>
          ⟨{piece.code}⟩
        </span>
      );
    case "blank":
      return <span className="approval-mark blank">⟨{piece.lines} blank lines⟩</span>;
  }
}

function Pieces({ pieces }: { pieces: CommandPiece[] }) {
  return (
    <>
      {pieces.map((piece, i) => (
        <Piece key={i} piece={piece} />
      ))}
    </>
  );
}

export function CommandPreview({ command }: { command: string }) {
  const { count, last } = commandLines(command);
  return (
    <>
      <pre className="approval-card-body approval-command" aria-label="Command" dir="ltr">
        <span className="approval-command-prompt">$ </span>
        {shownLines(command).map((line, i) => (
          <Fragment key={i}>
            {i > 0 && "\n"}
            <Pieces pieces={line} />
          </Fragment>
        ))}
      </pre>
      {count > 1 && (
        <p className="approval-command-end" aria-label="End of the command">
          <span>{count} lines. The last line:</span>
          <code className="approval-command-last" dir="ltr">
            <Pieces pieces={markedLine(last)} />
          </code>
        </p>
      )}
    </>
  );
}
