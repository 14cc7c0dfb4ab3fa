// pin_result: keeps a settled result word for word for the rest of the
// conversation, or unpins one; the pins ride in every later turn.
import { listPins, sameTitle, savePins, withPin } from "../pins";
import { toolFailure, toolSuccess } from "../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../tools/types";
import { quotedList, textArgument } from "./toolArguments";

const NAME = "pin_result";
export const NOT_SAVED_YET = "This conversation is not saved yet; pin after the first answer.";
export const PIN_NOTE = "It rides in every turn of this conversation from now on, word for word.";

export async function pinResult(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const session = ctx.sessionId?.trim() ?? "";
  if (session === "") return toolFailure(NAME, "Pinning works inside a conversation.");
  const title = textArgument(args.title);
  if (title === "") return toolFailure(NAME, "title is required");
  const pins = await listPins(session);

  if (args.remove === true) {
    const removed = pins.filter((p) => sameTitle(p.title, title) || p.id === title);
    if (removed.length === 0) {
      const pinned = pins.length > 0 ? quotedList(pins.map((p) => p.title)) : "none";
      return toolFailure(NAME, `No pinned result is called "${title}". Pinned: ${pinned}.`);
    }
    const kept = pins.filter((p) => !removed.includes(p));
    if (!(await savePins(session, kept))) return toolFailure(NAME, NOT_SAVED_YET);
    const unpinned = removed[0].title;
    return toolSuccess(NAME, { unpinned, pinned: kept.map((p) => p.title), status_line: `Unpinned "${unpinned}"` });
  }

  const outcome = withPin(pins, title, typeof args.content === "string" ? args.content : "");
  if (!outcome.ok) return toolFailure(NAME, outcome.error);
  if (!(await savePins(session, outcome.pins))) return toolFailure(NAME, NOT_SAVED_YET);
  return toolSuccess(NAME, {
    pinned: outcome.pin.title,
    count: outcome.pins.length,
    note: PIN_NOTE,
    status_line: `Pinned "${outcome.pin.title}"`,
  });
}
