// Where updates come from. The application names no feed of its own in its
// configuration, so the source is always the shell's updater service, which
// reads the build's default feed and checks packages against the build's key.
import { Channel, updaterCheck, updaterDownloadAndInstall } from "../../../foundation/native";

export interface FoundUpdate {
  version: string;
}

export interface UpdateSource {
  /** The newer release, or null when there is none. */
  check: () => Promise<FoundUpdate | null>;
  /** Downloads and installs the release the last check found. */
  install: () => Promise<void>;
}

function foundOf(answer: unknown): FoundUpdate | null {
  if (answer === null || typeof answer !== "object") return null;
  const version = (answer as { version?: unknown }).version;
  return typeof version === "string" && version !== "" ? { version } : null;
}

const shellUpdater: UpdateSource = {
  check: async () => foundOf(await updaterCheck()),
  install: async () => {
    const progress = new Channel();
    try {
      await updaterDownloadAndInstall(progress);
    } finally {
      progress.close();
    }
  },
};

export function updateSource(): UpdateSource {
  return shellUpdater;
}
