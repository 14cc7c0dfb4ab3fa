// How the writing tools read their arguments and name what they wrote. The
// registry has checked each value's type; content is taken exactly as sent.
import { workspacePathProblem } from "../../../foundation/workspace";
import { withoutLeadingSlashes } from "../../../foundation/workspace/paths";
import { fileNameOf, textArgument } from "../../reading/toolArguments";
import { splitLines } from "../../reading/workspace/fileLines";
import type { ToolArguments, ToolArtifact, ToolContext } from "../../tools/types";
import type { DraftKey } from "../drafts/draftStore";

export { fileNameOf, splitLines, textArgument };

/** The workspace path, trimmed and without leading slashes ("" when absent). */
export const pathArgument = (args: ToolArguments): string => withoutLeadingSlashes(textArgument(args.path));

/** Why the path cannot be written: blank, or leading out of the space's folder; null when it can. */
export const pathRefusal = (path: string): string | null => (path === "" ? "path is required" : workspacePathProblem(path));

/** A text argument exactly as sent ("" when absent). */
export const rawText = (value: unknown): string => (typeof value === "string" ? value : "");

export const draftKeyOf = (ctx: ToolContext, path: string): DraftKey => ({ space: ctx.orgId, session: ctx.sessionId, path });

export const fileArtifact = (path: string): ToolArtifact => ({ kind: "workspace_file", path, label: fileNameOf(path) });

export const lineCount = (text: string): number => splitLines(text).length;

/** The size of a written text in bytes, as the workspace reports file sizes. */
export const byteSize = (text: string): number => new TextEncoder().encode(text).length;
