// The native command-line tool, run as a separate process: it prepares a data
// directory exactly as start-up does and answers "NAME JSON" lines.
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

/** `ZELTCTL` (CTest passes the built target), else the default build folder's. */
export function zeltctlPath(): string {
  return process.env.ZELTCTL || resolve(dirname(fileURLToPath(import.meta.url)), "../../../../build/zeltctl");
}

export const BUILD_ZELTCTL =
  "The front end's SQL tests run on the database that the native set-up makes: build zeltctl first " +
  "(cmake --build build --target zeltctl) or set ZELTCTL to its path.";

export type ZeltctlAnswer = { ok: true; value: unknown } | { ok: false; error: unknown };

/** Runs the lines in one zeltctl process on `dataDir`; one answer per line. */
export function runZeltctl(dataDir: string, lines: readonly string[]): ZeltctlAnswer[] {
  const exe = zeltctlPath();
  if (!existsSync(exe)) throw new Error(`${BUILD_ZELTCTL} (not found: ${exe})`);
  const run = spawnSync(exe, ["--data-dir", dataDir], {
    input: lines.map((l) => `${l}\n`).join(""),
    encoding: "utf8",
    timeout: 120_000,
  });
  if (run.error) throw new Error(`${BUILD_ZELTCTL} (${run.error.message})`);
  const out = run.stdout.split("\n").filter((l) => l !== "");
  if (out.length !== lines.length)
    throw new Error(`zeltctl answered ${out.length} lines for ${lines.length}: ${run.stderr.trim()}`);
  return out.map((line) => {
    const space = line.indexOf(" ");
    const value = JSON.parse(line.slice(space + 1));
    return line.startsWith("ok ") ? { ok: true, value } : { ok: false, error: value };
  });
}

/** One command line, as zeltctl reads it. */
export const commandLine = (name: string, args: unknown): string => `${name} ${JSON.stringify(args)}`;
