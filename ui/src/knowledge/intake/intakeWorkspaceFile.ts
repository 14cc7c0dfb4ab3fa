// A workspace file taken into the knowledge base: hashed where it lies, so a
// known file is never copied, then copied through the intake.
import { writeFile } from "../../foundation/native";
import { workspaceAbsolutePath, wsReadBinary } from "../../foundation/workspace";
import { fileSha256, intakeDocument, type IntakeOutcome } from "./intakeDocument";
import { fileNameOf } from "./names";

export interface WorkspaceIntake {
  orgId: string;
  userId: string | null;
  /** Relative to the space's workspace folder. */
  path: string;
  size: number;
  equipmentKey?: string | null;
}

export async function intakeWorkspaceFile(w: WorkspaceIntake): Promise<IntakeOutcome> {
  // Refuses a path that leads out of the space before any command is sent.
  const absolute = await workspaceAbsolutePath(w.orgId, w.path);
  const hash = await fileSha256(absolute);
  return intakeDocument({
    orgId: w.orgId,
    userId: w.userId,
    name: fileNameOf(w.path),
    size: w.size,
    hash,
    equipmentKey: w.equipmentKey ?? null,
    write: async (target) => {
      const file = await wsReadBinary(w.path, undefined, w.orgId);
      await writeFile(target, file.data);
    },
  });
}
