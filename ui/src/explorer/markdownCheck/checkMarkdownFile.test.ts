// Checking one note against its older versions: at most 40 are read, a
// version that cannot be read is skipped, and the first one that gave
// something back is named.
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { installFakeBridge, uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { ME, signIn, signOut } from "../../test/fixtures";
import { ScriptedWorkspace } from "../../test/scriptedWorkspace";
import { checkMarkdownFile } from "./checkMarkdownFile";

let ws: ScriptedWorkspace;
beforeEach(() => {
  signIn();
  ws = new ScriptedWorkspace(installFakeBridge());
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
});

const TABLE = "| a | b |\n| - | - |\n| c | d |\n";
const plain = (i: number) => ({ id: `v${i}`, time: `2026-03-${String((i % 28) + 1).padStart(2, "0")}T10:00:00Z`, content: "abcd\n" });

describe("checkMarkdownFile", () => {
  it("reads at most 40 versions, in the order listed", async () => {
    ws.put({ "n.md": "abcd\n" });
    ws.versions.set("n.md", [...Array.from({ length: 44 }, (_, i) => plain(i)), { id: "v44", time: "2026-01-01T00:00:00Z", content: TABLE }]);
    expect(await checkMarkdownFile("n.md", ME)).toBeNull();
    expect(ws.bridge.callsOf("versions_content")).toHaveLength(40);
  });

  it("skips a version that cannot be read, and names the first that helped", async () => {
    ws.put({ "n.md": "abcd\n\nSee the log.\n" });
    ws.versions.set("n.md", [
      { id: "gone", time: "2026-04-03T10:00:00Z", content: "" },
      { id: "v2", time: "2026-04-02T10:00:00Z", content: `${TABLE}\nSee the log.\n` },
      { id: "v1", time: "2026-04-01T10:00:00Z", content: "abcd\n\nSee [the log](log.txt).\n" },
    ]);
    ws.bridge.on("versions_content", ({ args }: { args: { id: string } }) => {
      if (args.id === "gone") throw "The version is no longer in the repository";
      return ws.versions.get("n.md")!.find((v) => v.id === args.id)!.content;
    });
    const damaged = await checkMarkdownFile("n.md", ME);
    expect(ws.bridge.callsOf("versions_content")).toHaveLength(3);
    expect(damaged).toMatchObject({
      repaired: `${TABLE}\nSee [the log](log.txt).\n`,
      fixed: ["a table", "the links of a paragraph"],
      version: { id: "v2" },
    });
  });

  it("still checks a note whose versions cannot be listed", async () => {
    ws.put({ "n.md": "- \\[x\\] done\n" });
    ws.failing.set("versions_list", "The version store is locked");
    expect(await checkMarkdownFile("n.md", ME)).toMatchObject({ repaired: "- [x] done\n", fixed: ["a task box"], version: null });
  });
});
