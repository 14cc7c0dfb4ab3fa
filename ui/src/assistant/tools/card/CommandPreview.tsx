// The command box of an approval card: the command after its prompt, with
// what the eye could miss made visible (see commandText). A command of
// several lines shows its line numbers, folds each run of identical lines
// into one row, and, once something is folded, marks every line that is not
// part of a run, so a line hidden among padding stands out; below the box,
// how many lines the command holds, how many are folded, and its last line.
// The box scrolls, from the keyboard too. Both read left to right, whatever
// the page's direction.
import type { CSSProperties } from "react";

import { commandLines, commandRows, markedLine, rowNumbers, type CommandPiece, type CommandRow } from "./commandText";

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
    case "repeat":
      return <span className="approval-mark repeat">⟨{piece.times} times⟩</span>;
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

function rowClass(row: CommandRow, anyFolded: boolean): string {
  if (row.last > row.first) return "approval-command-line folded";
  return anyFolded ? "approval-command-line distinct" : "approval-command-line";
}

/** The line under the box: the count, what is folded, then the last line. */
export function commandEndText(count: number, folded: number): string {
  return folded > 0 ? `${count} lines, ${folded} of them folded as repeats. The last line:` : `${count} lines. The last line:`;
}

export function CommandPreview({ command }: { command: string }) {
  const rows = commandRows(command);
  const { count, folded, last } = commandLines(command, rows);
  const numbered = count > 1;
  const gutter = numbered ? { "--command-gutter": `${Math.max(...rows.map((r) => rowNumbers(r).length))}ch` } : {};
  return (
    <>
      <pre
        className={numbered ? "approval-card-body approval-command numbered" : "approval-card-body approval-command"}
        aria-label="Command"
        dir="ltr"
        tabIndex={0}
        style={gutter as CSSProperties}
      >
        {rows.map((row, i) => (
          <span key={row.first} className={rowClass(row, folded > 0)}>
            {numbered && <span className="approval-command-number">{rowNumbers(row)}</span>}
            <span className="approval-command-text">
              {i === 0 && <span className="approval-command-prompt">$ </span>}
              <Pieces pieces={row.pieces} />
            </span>
          </span>
        ))}
      </pre>
      {numbered && (
        <p className="approval-command-end" aria-label="End of the command">
          <span>{commandEndText(count, folded)}</span>
          <code className="approval-command-last" dir="ltr">
            <Pieces pieces={markedLine(last)} />
          </code>
        </p>
      )}
    </>
  );
}
