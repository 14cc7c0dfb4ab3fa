// The prompt-cache marks on the messages: of the marks already there only the
// newest stays, and the last block of the last message gets one, so each
// round reuses the prefix the round before cached.
import type { ContentBlock, ModelMessage } from "../../../model";

type Marked = ContentBlock & { cache_control?: unknown };

const EPHEMERAL = { type: "ephemeral" } as const;

export function placeCacheMarks(messages: ModelMessage[]): void {
  let newestKept = false;
  for (let i = messages.length - 1; i >= 0; i--) {
    const content = messages[i].content;
    if (typeof content === "string") continue;
    for (let j = content.length - 1; j >= 0; j--) {
      const block = content[j] as Marked;
      if (block.cache_control === undefined) continue;
      if (newestKept) {
        const { cache_control: _dropped, ...rest } = block;
        content[j] = rest as ContentBlock;
      } else newestKept = true;
    }
  }
  const last = messages[messages.length - 1];
  if (!last) return;
  if (typeof last.content === "string") last.content = [{ type: "text", text: last.content }];
  const blocks = last.content as Marked[];
  if (blocks.length > 0) blocks[blocks.length - 1] = { ...blocks[blocks.length - 1], cache_control: EPHEMERAL } as Marked;
}
