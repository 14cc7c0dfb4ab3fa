// The card of a call that waits for the user's approval: what will happen,
// exactly (the diff of a file, the command, the text), then Cancel, the
// allowance when the call offers one, and Confirm. Without a preview the card
// lists the call's arguments.
import type { ToolArguments, ToolConfirmation, ToolPreview } from "../types";
import { CommandPreview } from "./CommandPreview";

/** The card's title per tool, when the preview gives none. */
export const APPROVAL_TITLES: Readonly<Record<string, string>> = {
  write_workspace_file: "Write a file",
  edit_workspace_file: "Edit a file",
  append_workspace_file: "Add to a file",
  run_command: "Run a command",
  save_deliverable: "Save the report",
  record_to_knowledge_base: "Record to the knowledge base",
};

export const ARGUMENT_VALUE_CHARS = 80;

export function approvalTitle(toolName: string, preview: ToolPreview | undefined): string {
  return preview?.title || APPROVAL_TITLES[toolName] || "Action";
}

/** The arguments as the card lists them: non-empty ones, underscores as blanks, values cut to 80 characters. */
export function argumentLines(fields: ToolArguments): [name: string, value: string][] {
  const lines: [string, string][] = [];
  for (const [name, value] of Object.entries(fields ?? {})) {
    if (value === undefined || value === null || value === "") continue;
    let shown: string;
    if (Array.isArray(value)) shown = `${value.length} items`;
    else if (typeof value === "object") shown = JSON.stringify(value);
    else shown = String(value);
    if (shown.trim() === "") continue;
    if (shown.length > ARGUMENT_VALUE_CHARS) shown = `${shown.slice(0, ARGUMENT_VALUE_CHARS)}...`;
    lines.push([name.replace(/_/g, " "), shown]);
  }
  return lines;
}

/** A diff line's look, by its first character. */
function diffLineClass(line: string): string {
  switch (line[0]) {
    case "+":
      return "approval-diff-line added";
    case "-":
      return "approval-diff-line removed";
    case "@":
      return "approval-diff-line hunk";
    case ".":
      return "approval-diff-line more";
    default:
      return "approval-diff-line";
  }
}

function PreviewBody({ preview }: { preview: ToolPreview }) {
  if (preview.kind === "diff") {
    if (preview.body === "") return <p className="approval-card-note">No textual change.</p>;
    return (
      <>
        <pre className="approval-card-body approval-diff" aria-label="Changes">
          {preview.body.split("\n").map((line, i) => (
            <span key={i} className={diffLineClass(line)}>
              {line === "" ? " " : line}
            </span>
          ))}
        </pre>
        {preview.truncated && <p className="approval-card-note">The rest of the diff is not shown.</p>}
      </>
    );
  }
  if (preview.kind === "command") return <CommandPreview command={preview.body} />;
  return (
    <>
      <pre className="approval-card-body approval-text">{preview.body}</pre>
      {preview.truncated && <p className="approval-card-note">The rest of the file is not shown.</p>}
    </>
  );
}

export interface ApprovalCardProps {
  toolName: string;
  confirmation: ToolConfirmation;
  /** Confirm, with `allow` true for the allow button. */
  onConfirm?: (allow: boolean) => void;
  onCancel?: () => void;
  /** While the decision is being carried out: the buttons wait. */
  busy?: boolean;
}

export function ApprovalCard({ toolName, confirmation, onConfirm, onCancel, busy = false }: ApprovalCardProps) {
  const preview = confirmation.preview;
  const title = approvalTitle(toolName, preview);
  const counted = preview?.kind === "diff" && (preview.added !== undefined || preview.removed !== undefined);
  const details = preview?.details?.filter((d) => d.trim() !== "") ?? [];
  // A command the chat may not allow again is one that can do harm: its card
  // stands out, its warning last among the details.
  const warned = preview?.kind === "command" && !preview.allowLabel;
  return (
    <section className={warned ? "approval-card warned" : "approval-card"} aria-label={title}>
      <header className="approval-card-head">
        <span className="approval-card-title">{title}</span>
        {counted && (
          <span className="approval-card-counts">
            <span className="approval-count added">+{preview.added ?? 0}</span>
            <span className="approval-count removed">−{preview.removed ?? 0}</span>
          </span>
        )}
        <span className="approval-card-required">Requires confirmation</span>
      </header>
      {details.length > 0 && (
        <ul className="approval-card-details">
          {details.map((detail, i) => (
            <li key={i}>{detail}</li>
          ))}
        </ul>
      )}
      {preview ? (
        <PreviewBody preview={preview} />
      ) : (
        <dl className="approval-card-fields">
          {argumentLines(confirmation.fields).map(([name, value]) => (
            <div key={name} className="approval-card-field">
              <dt>{name}</dt>
              <dd>{value}</dd>
            </div>
          ))}
        </dl>
      )}
      <div className="approval-card-buttons">
        <button type="button" className="button" disabled={busy} onClick={() => onCancel?.()}>
          Cancel
        </button>
        {preview?.allowLabel && (
          <button type="button" className="button" disabled={busy} onClick={() => onConfirm?.(true)}>
            {preview.allowLabel}
          </button>
        )}
        <button type="button" className="button approval-card-confirm" disabled={busy} onClick={() => onConfirm?.(false)}>
          Confirm
        </button>
      </div>
    </section>
  );
}
