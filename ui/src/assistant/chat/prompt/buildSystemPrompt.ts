// The system prompt of a turn: a stable part (the instructions, the space's
// documents, machines and coverage, the reasoning rules and the teaching
// thread), sent with a one-hour cache mark, and a volatile part after it (the
// reading state, the conversation's frame and pins, the @ mentions and the
// active case).
import { buildEngineBlock } from "../../cases";
import { openingInstructions, reasoningDiscipline, teachingThreadSection } from "../../instructions";
import { slowBlocks } from "./promptBlockCache";

export interface SystemPrompt {
  stable: string;
  volatile: string;
}

export interface PromptInput {
  orgId: string;
  /** The referenced context of the @ mentions and the open tab. */
  mentionText?: string;
  /** The active case. */
  caseId?: string | null;
  /** The machine of a teaching thread. */
  threadMachine?: string | null;
  /** The machine the session last loaded the overview of. */
  rememberedMachine?: string | null;
  /** The conversation's frame block and pins block, joined. */
  framePins?: string;
}

const joined = (sections: readonly string[]) => sections.filter((s) => s.trim() !== "").join("\n\n");
const titled = (heading: string, body: string) => (body.trim() === "" ? "" : `${heading}\n${body}`);

async function caseBlock(caseId: string): Promise<string> {
  try {
    return await buildEngineBlock(caseId);
  } catch (e) {
    console.warn("[Zelt Chat] the case block could not be built", e);
    return "";
  }
}

export async function buildSystemPrompt(input: PromptInput): Promise<SystemPrompt> {
  const thread = input.threadMachine || null;
  const [blocks, caseText] = await Promise.all([
    slowBlocks(input.orgId, thread, thread ? null : input.rememberedMachine || null),
    input.caseId ? caseBlock(input.caseId) : Promise.resolve(""),
  ]);
  const stable = joined([
    openingInstructions(),
    titled("## Uploaded Documents", blocks.documentList),
    blocks.machine,
    blocks.coverageMap,
    reasoningDiscipline(),
    thread ? teachingThreadSection(thread) : "",
    thread ? titled("## WHAT THE USER HAS TAUGHT (trusted, newest first)", blocks.taughtContext) : "",
  ]);
  const readingState = titled(
    "## DOCUMENT READING STATE\nHow far each document has been read in depth, and the knowledge it has yielded so far:",
    blocks.readingState,
  );
  const volatile = joined([
    blocks.readingCoverage,
    readingState,
    input.framePins ?? "",
    titled("## Referenced Context (from user @ mentions)", input.mentionText ?? ""),
    caseText,
  ]);
  return { stable, volatile };
}
