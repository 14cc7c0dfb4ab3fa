import { describe, expect, it } from "vitest";

import { linkTarget } from "./linkTarget";

describe("the link-target rule", () => {
  it.each([
    ["http://a", "http://a"],
    ["HTTPS://a", "HTTPS://a"],
    ["mailto:x", "mailto:x"],
    ["asset://localhost/f", "asset://localhost/f"],
    ["cite:T", "cite:T"],
    ["indexarea:s", "indexarea:s"],
    ["#x", "#x"],
    ["javascript:alert(1)", null],
    ["data:text/html,x", null],
    ["vbscript:x", null],
    ["foo:bar", null],
    ["notes/a.md", "notes/a.md"],
    ["a?b:c", "a?b:c"],
    ["../x.md", "../x.md"],
  ])("%s keeps %s", (target, kept) => {
    expect(linkTarget(target)).toBe(kept);
  });
});
