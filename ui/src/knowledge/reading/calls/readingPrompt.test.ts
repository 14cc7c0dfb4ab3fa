// How the fixed texts are put together with a call's values. The texts
// themselves are imported, never typed out again here.
import { describe, expect, it } from "vitest";

import * as T from "./promptTexts";
import { deepReadSystem, readingPromptFor, skimWindowSystem } from "./readingPrompt";
import type { DeepReadContext } from "./readingRequest";

const IDENTITY = { vendor: "Acme", model: "BW-300" };
const TAUGHT = "USER-TAUGHT CONTEXT:\n- [v2 Verified fact] The B model has two pumps.";
const ANCHORS = [{ id: "n1", title: "E-417", node_type: "error_code", empty_fields: ["remedy"] }];
const GUIDE = "error_code: code*, meaning*, remedy";

const opening = (title: string, identity: string) => T.DEEP_READ_OPENING + title + T.DEEP_READ_EQUIPMENT + identity + T.DEEP_READ_OPENING_REST;
const taughtPiece = TAUGHT + "\n" + T.DEEP_READ_TAUGHT_RULE;
const scopePiece = T.DEEP_READ_SCOPE_LEAD + "chapter 4 only" + T.DEEP_READ_SCOPE_END;
const anchorPiece = T.DEEP_READ_ANCHORS_LEAD + JSON.stringify(ANCHORS) + T.DEEP_READ_ANCHORS_RULE;
const contractPiece = T.DEEP_READ_CONTRACT_LEAD + "\n" + GUIDE + "\n" + T.DEEP_READ_CONTRACT_END;
const base = opening("Troubleshooting", JSON.stringify(IDENTITY));

describe("the deep read's text", () => {
  it("without taught context, scope, anchors or contract guide is fragments 1 and 6, joined by the blank ending fragment 1", () => {
    const text = deepReadSystem({ section_title: "Troubleshooting", identity: IDENTITY });
    expect(text).toBe(base + T.DEEP_READ_CLOSING);
    expect(T.DEEP_READ_OPENING_REST.endsWith("link. ")).toBe(true);
    expect(text).toContain("not a link. For every attached image");
  });

  it.each<[string, DeepReadContext, string[]]>([
    ["taught context alone", { taught_context: TAUGHT }, [taughtPiece]],
    ["scope alone", { scope: "chapter 4 only" }, [scopePiece]],
    ["anchors alone", { anchors: ANCHORS }, [anchorPiece]],
    ["contract guide alone", { contract_guide: GUIDE }, [contractPiece]],
    [
      "all of them, in order",
      { contract_guide: GUIDE, anchors: ANCHORS, scope: "chapter 4 only", taught_context: TAUGHT },
      [taughtPiece, scopePiece, anchorPiece, contractPiece],
    ],
    ["empty values count as absent", { taught_context: "  ", scope: "", anchors: [], contract_guide: "" }, []],
  ])("%s", (_, extra, pieces) => {
    const text = deepReadSystem({ section_title: "Troubleshooting", identity: IDENTITY, ...extra });
    expect(text).toBe(base + pieces.join("") + T.DEEP_READ_CLOSING);
  });

  it("names a missing section \"unknown\" and writes a missing identity as {}", () => {
    expect(deepReadSystem({})).toBe(opening("unknown", "{}") + T.DEEP_READ_CLOSING);
    expect(deepReadSystem({ section_title: "", identity: null })).toContain('Context: section "unknown", equipment {}.');
  });
});

describe("the skim window's text", () => {
  it.each<[string, string | null | undefined, number | null | undefined, string, string]>([
    ["both given", "service manual", 212, "service manual", "212"],
    ["no page count", "service manual", undefined, "service manual", "unknown"],
    ["neither", null, null, "unknown", "unknown"],
  ])("%s", (_, kind, pages, kindText, pagesText) => {
    const text = skimWindowSystem(kind, pages);
    expect(text).toBe(T.SKIM_WINDOW_OPENING + kindText + T.SKIM_WINDOW_PAGES + pagesText + T.SKIM_WINDOW_REST);
  });

  it("says \"total pages: unknown\" without a page count", () => {
    expect(skimWindowSystem("slide deck", null)).toContain("(doc kind: slide deck, total pages: unknown).");
  });
});

describe("the fixed texts", () => {
  const whole = [
    skimWindowSystem("manual", 1),
    T.SKIM_SYNTHESIS_TEXT,
    deepReadSystem({ contract_guide: GUIDE, anchors: ANCHORS, scope: "s", taught_context: TAUGHT }),
    T.MERGE_REVIEW_TEXT,
    T.LINK_PROPOSAL_TEXT,
    T.NODE_FILING_TEXT,
    T.SPINE_PATCH_TEXT,
    T.INDEX_MERGE_TEXT,
  ];

  it("each end with the emit instruction and carry straight quotes only", () => {
    for (const text of whole) {
      expect(text.endsWith("Use the emit tool.")).toBe(true);
      expect(text).not.toMatch(/[‹›“”]/);
    }
  });

  it("keep the index merge's braces and format marks as written", () => {
    const { system } = readingPromptFor({ mode: "index_merge", payload: {} });
    expect(system).toBe(T.INDEX_MERGE_TEXT);
    expect(system).toContain("spill[] entries {area_slug, title, content_md} and");
    expect(system).toContain('formatted exactly "- [[index:<slug>]] <title>".');
  });
});
