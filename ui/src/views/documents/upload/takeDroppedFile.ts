// A file dropped or picked on the upload tab, taken into the knowledge base:
// its bytes read in the page, hashed there, and stored through the intake,
// which writes nothing when the content is known already.
import { intakeDocument, sha256Hex, type IntakeOutcome } from "../../../knowledge/intake";
import { writeFile } from "../../../foundation/native";
import { droppedMime } from "./acceptedFiles";

export interface DropContext {
  orgId: string;
  userId: string | null;
}

export async function takeDroppedFile(file: File, ctx: DropContext): Promise<IntakeOutcome> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const hash = await sha256Hex(bytes);
  return intakeDocument({
    orgId: ctx.orgId,
    userId: ctx.userId,
    name: file.name,
    size: file.size,
    mime: droppedMime(file),
    hash,
    write: async (path) => {
      await writeFile(path, bytes);
    },
  });
}
