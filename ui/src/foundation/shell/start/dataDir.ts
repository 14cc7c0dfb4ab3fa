// The application-data directory as the front end knows it: the command's
// answer, else the path service's. The answer is kept, so later calls cost nothing.
import { appDataDir, dataDir } from "../../native";

let kept: Promise<string> | null = null;

export function zeltDataDir(): Promise<string> {
  if (!kept) {
    const asked = dataDir().then(
      (dir) => (typeof dir === "string" && dir !== "" ? dir : appDataDir()),
      () => appDataDir(),
    );
    kept = asked;
    // When both ways fail, the next call asks again rather than failing for the whole run.
    asked.catch(() => {
      if (kept === asked) kept = null;
    });
  }
  return kept;
}

export function resetDataDirCache(): void {
  kept = null;
}
