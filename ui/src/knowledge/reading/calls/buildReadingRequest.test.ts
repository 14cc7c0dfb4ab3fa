// The structured request each reading mode becomes: purpose and class, the
// one user message, the appended guide, the emit tool, limits and pages.
import { describe, expect, it } from "vitest";

import { purposeProfiles } from "../../../model";
import { buildReadingRequest, EMIT_TOOL_DESCRIPTION } from "./buildReadingRequest";
import { GUIDE_LEAD, guideTextFor } from "./guideText";
import * as S from "./outputSchemas";
import { readingPromptFor } from "./readingPrompt";
import type { ReadingRequest } from "./readingRequest";

const UNITS = [
  { n: 3, label: "p.3", text: "Error E-417: beam current low." },
  { n: 4, label: "p.4", text: "Check the ripple first." },
];
const IMAGES = [
  { n: 3, png_base64: "iVBORw0KGgo=" },
  { n: 5, png_base64: "/9j/4AAQ", media_type: "image/jpeg" },
];

const consolidate = (kind: string): ReadingRequest => ({ mode: "consolidate", payload: { kind, items: [1] } });

describe("each mode", () => {
  it.each<[string, ReadingRequest, string, Record<string, unknown>, number]>([
    ["skim window", { mode: "skim_window", units: UNITS }, "read.skim", S.SKIM_WINDOW_SCHEMA, 3500],
    ["skim synthesis", { mode: "skim_synthesize", payload: { sections: [] } }, "read.synthesize", S.SKIM_SYNTHESIS_SCHEMA, 4000],
    ["deep read", { mode: "deep_read", units: UNITS, context: {} }, "read.deep", S.DEEP_READ_SCHEMA, 12000],
    ["index merge", { mode: "index_merge", payload: { additions_md: "x" } }, "index.merge", S.INDEX_MERGE_SCHEMA, 8000],
    ["merge review", consolidate("merge_review"), "consolidate.merge_review", S.MERGE_REVIEW_SCHEMA, 1500],
    ["link proposal", consolidate("link_propose"), "consolidate.link_propose", S.LINK_PROPOSAL_SCHEMA, 4000],
    ["node filing", consolidate("node_filing"), "consolidate.node_filing", S.NODE_FILING_SCHEMA, 4000],
    ["spine patch", consolidate("spine_patch"), "consolidate.spine_patch", S.SPINE_PATCH_SCHEMA, 3000],
  ])("%s: its purpose, class, emit tool and limit", (_, request, purpose, schema, limit) => {
    const built = buildReadingRequest(request);
    const prompt = readingPromptFor(request);
    expect(built).toEqual({
      purpose,
      class: purposeProfiles[purpose].class,
      system: prompt.system,
      messages: [{ role: "user", content: [{ type: "text", text: prompt.user }] }],
      tool: { name: "emit", description: EMIT_TOOL_DESCRIPTION, schema },
      maxTokens: limit,
      pages: request.units?.length ?? 1,
    });
    expect(prompt.maxTokens).toBe(limit);
  });

  it.each<[string, ReadingRequest, string]>([
    ["an unknown consolidation kind", consolidate("rename_all"), "Unknown consolidation kind: rename_all"],
    ["a consolidation without a kind", { mode: "consolidate", payload: {} }, "Unknown consolidation kind: (none)"],
    ["an unknown mode", { mode: "summarise" as never, units: UNITS }, "Unknown reading mode: summarise"],
  ])("%s fails", (_, request, message) => {
    expect(() => buildReadingRequest(request)).toThrow(message);
    expect(() => readingPromptFor(request)).toThrow(message);
  });

  it("sends the payload of the other modes as JSON text, the kind included", () => {
    expect(readingPromptFor({ mode: "consolidate", payload: { kind: "merge_review", pairs: [{ a: 1 }] } }).user).toBe(
      '{"kind":"merge_review","pairs":[{"a":1}]}',
    );
  });
});

describe("the user message", () => {
  it("puts each image before its page note, then the pages under their labels", () => {
    const built = buildReadingRequest({ mode: "deep_read", document_id: "doc-7", units: UNITS, images: IMAGES, context: {} });
    expect(built.messages).toEqual([
      {
        role: "user",
        content: [
          { type: "image", source: { type: "base64", media_type: "image/png", data: "iVBORw0KGgo=" } },
          { type: "text", text: "(the image above is page 3)" },
          { type: "image", source: { type: "base64", media_type: "image/jpeg", data: "/9j/4AAQ" } },
          { type: "text", text: "(the image above is page 5)" },
          { type: "text", text: "[p.3]\nError E-417: beam current low.\n\n[p.4]\nCheck the ripple first." },
        ],
      },
    ]);
    expect(built.pages).toBe(4);
    expect(built.documentId).toBe("doc-7");
  });

  it.each<[ReadingRequest["mode"], string]>([
    ["skim_window", "(image-only window)"],
    ["deep_read", "(image-only section)"],
  ])("%s with images and no units says so", (mode, text) => {
    const built = buildReadingRequest({ mode, units: [], images: IMAGES.slice(0, 1) });
    expect(built.messages[0].content).toEqual([
      { type: "image", source: { type: "base64", media_type: "image/png", data: "iVBORw0KGgo=" } },
      { type: "text", text: "(the image above is page 3)" },
      { type: "text", text },
    ]);
    expect(built.pages).toBe(1);
  });

  it("counts at least one page", () => {
    expect(buildReadingRequest({ mode: "skim_window" }).pages).toBe(1);
  });
});

describe("the organisation's guide", () => {
  const plain = readingPromptFor({ mode: "skim_window", units: UNITS }).system;
  const withText = (guide: string) => buildReadingRequest({ mode: "skim_window", units: UNITS }, guide).system;

  it.each<[string, string, string]>([
    ["is appended after a blank line and the lead", "Read the safety pages first.", plain + "\n\n" + GUIDE_LEAD + "\nRead the safety pages first."],
    ["is trimmed", "  \n Read the safety pages first.\n ", plain + "\n\n" + GUIDE_LEAD + "\nRead the safety pages first."],
    ["of 5,000 characters is cut to 4,000", "g".repeat(5000), plain + "\n\n" + GUIDE_LEAD + "\n" + "g".repeat(4000)],
    ["of white space alone adds nothing", " \n\t ", plain],
  ])("%s", (_, guide, system) => {
    expect(withText(guide)).toBe(system);
  });

  const guide = { reading: "R", filing: "F", indexing: "I" };
  it.each<[ReadingRequest, string]>([
    [{ mode: "skim_window" }, "R"],
    [{ mode: "skim_synthesize" }, "R"],
    [{ mode: "deep_read" }, "R"],
    [{ mode: "index_merge" }, "I"],
    [consolidate("merge_review"), "I"],
    [consolidate("link_propose"), "I"],
    [consolidate("node_filing"), "F"],
    [consolidate("spine_patch"), "F"],
  ])("for %j is the %s text", (request, text) => {
    expect(guideTextFor(guide, request)).toBe(text);
    expect(guideTextFor(null, request)).toBe("");
  });
});
