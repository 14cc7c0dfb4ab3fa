// Full-text terms and the two-pass search, over the native `kb_nodes_fts`
// that the native triggers keep.
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { addMe, insertNode, ME } from "../../../test/fixtures";
import { installSqlBridge, sentStatements } from "../../../test/nativeDb";
import type { FakeBridge } from "../../native/fakeBridge";
import { uninstallFakeBridge } from "../../native/fakeBridge";
import { ftsSearch, ftsTerms } from "./fullText";

describe("ftsTerms", () => {
  it.each([
    ["pump valve", false, ['"pump"*', '"valve"*']],
    ['  say "hello"  world ', false, ['"say"*', '"hello"*', '"world"*']],
    ['a"b', false, ['"ab"*']],
    ["", false, []],
    ['  "" " ', false, []],
    ["ERR-1042", false, ['"ERR-1042"*']],
    ["one two three four five six seven eight nine ten", false, 10],
    ["one two three four five six seven eight nine ten", true, ['"one"*', '"two"*', '"three"*', '"four"*', '"five"*', '"six"*', '"seven"*', '"eight"*']],
    ["tab\tand\nnewline", false, ['"tab"*', '"and"*', '"newline"*']],
  ] as const)("%j (cap %s)", (text, cap, expected) => {
    const terms = ftsTerms(text, cap);
    if (typeof expected === "number") expect(terms).toHaveLength(expected);
    else expect(terms).toEqual(expected);
  });
});

describe("ftsSearch", () => {
  let db: Sqlite;
  let bridge: FakeBridge;
  const SEARCH = "SELECT n.id FROM kb_nodes_fts JOIN kb_nodes n ON n.rowid = kb_nodes_fts.rowid WHERE kb_nodes_fts MATCH ? AND n.org_id = ? ORDER BY kb_nodes_fts.rank";
  const search = (text: string, options = {}) => ftsSearch(SEARCH, ftsTerms(text), [ME], options);
  const matches = () => sentStatements(bridge).map((s) => s.params[0]);

  beforeEach(() => {
    ({ db, bridge } = installSqlBridge());
    addMe(db);
    insertNode(db, { id: "pump", title: "Coolant pump", content: "Moves coolant." });
    insertNode(db, { id: "valve", title: "Relief valve", content: "Opens at 6 bar." });
  });
  afterEach(() => uninstallFakeBridge());

  it.each(["", "   ", '""', ' " " '])("makes no call for %j", async (text) => {
    expect(await search(text)).toEqual([]);
    expect(bridge.calls).toEqual([]);
  });

  it("answers the first pass when every term matches", async () => {
    expect(await search("coolant pump")).toEqual([["pump"]]);
    expect(matches()).toEqual(['"coolant"* "pump"*']);
  });

  it("does not retry a single term", async () => {
    expect(await search("gearbox")).toEqual([]);
    expect(matches()).toEqual(['"gearbox"*']);
  });

  it("retries two words with no common hit with OR", async () => {
    const rows = await search("pump valve");
    expect(rows.map((r) => r[0]).sort()).toEqual(["pump", "valve"]);
    expect(matches()).toEqual(['"pump"* "valve"*', '"pump"* OR "valve"*']);
  });

  it("leaves stop words out of the retry when asked", async () => {
    insertNode(db, { id: "other", title: "The gearbox", content: "" });
    expect(await search("the pump", { dropSmallWords: true })).toEqual([["pump"]]);
    expect(matches()).toEqual(['"the"* "pump"*', '"pump"*']);
    expect(await search("the pump")).toHaveLength(2);
    expect(matches().at(-1)).toBe('"the"* OR "pump"*');
  });

  it("keeps the stop words when nothing else is left", async () => {
    await search("the of", { dropSmallWords: true });
    expect(matches()).toEqual(['"the"* "of"*', '"the"* OR "of"*']);
  });
});
