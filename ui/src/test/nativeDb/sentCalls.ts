// After every test file: no statement it sent through the SQL bridge used a
// method other than "all" and "run", or asked for whole rows with "*" (the
// native tables have more columns, in another order, than the declarations).
import { afterAll, expect } from "vitest";

import { sentStatements, sqlBridgesOfThisFile } from "./index";

export const WHOLE_ROW = /\bselect\s+(?:distinct\s+)?(?:(?:"[^"]*"|\w+)\.)?\*|,\s*(?:(?:"[^"]*"|\w+)\.)?\*\s*(?:,|\bfrom\b)/i;

afterAll(() => {
  for (const bridge of sqlBridgesOfThisFile()) {
    for (const s of sentStatements(bridge)) {
      expect(["all", "run"], s.sql).toContain(s.method);
      expect(s.sql).not.toMatch(WHOLE_ROW);
    }
  }
});
