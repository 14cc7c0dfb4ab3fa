// Every module reaches the workspace through the client: none but the client
// imports the native workspace wrappers or the command runner.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";

import { describe, expect, it } from "vitest";

const SRC = resolve(__dirname, "../..");
const NATIVE = join(SRC, "foundation/native");
const CLIENT = join(SRC, "foundation/workspace/client.ts");
const WORKSPACE_WRAPPER = /^(ws[A-Z]\w*|runCommand)$/;

function sources(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((e) => {
    const path = join(folder, e.name);
    if (e.isDirectory()) return sources(path);
    return /\.tsx?$/.test(e.name) ? [path] : [];
  });
}

/** The native wrappers a file imports: "*" for the whole module, else their names. */
function nativeImports(file: string): string[] {
  const text = readFileSync(file, "utf8");
  const found: string[] = [];
  for (const m of text.matchAll(/import\s+(?:type\s+)?([^;]*?)\s+from\s+["']([^"']+)["']/g)) {
    const [, clause, from] = m;
    if (!from.startsWith(".")) continue;
    const target = resolve(dirname(file), from);
    if (target !== NATIVE && !target.startsWith(NATIVE + "/")) continue;
    if (clause.includes("*")) found.push("*");
    const names = /\{([^}]*)\}/.exec(clause)?.[1] ?? "";
    for (const name of names.split(",")) found.push(name.replace(/^\s*type\s+/, "").split(/\s+as\s+/)[0].trim());
  }
  return found.filter((name) => name === "*" || WORKSPACE_WRAPPER.test(name));
}

describe("the workspace boundary", () => {
  it("no module of the front end but the client imports the native workspace wrappers", () => {
    const files = sources(SRC).filter((f) => !f.startsWith(NATIVE + "/"));
    const offenders = files.filter((f) => f !== CLIENT && nativeImports(f).length > 0).map((f) => relative(SRC, f));
    expect(offenders).toEqual([]);
    // The scan sees the client's own import, so it would see another's.
    expect(nativeImports(CLIENT)).toEqual(["*"]);
  });
});
