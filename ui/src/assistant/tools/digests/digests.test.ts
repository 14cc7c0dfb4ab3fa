import { describe, expect, it } from "vitest";

import { toolFailure, toolSuccess } from "../results";
import { compactToolResult } from "./compactToolResult";
import { composeDigest, DIGEST_LIMIT } from "./digestText";
import { digestToolResult } from "./digestToolResult";

const long = (word: string, times = 60) => Array.from({ length: times }, (_, i) => `${word}${i}`).join("   \n ");
const many = <T>(n: number, make: (i: number) => T) => Array.from({ length: n }, (_, i) => make(i));
const node = (i: number) => ({
  id: `node-${i}-0123456789`,
  title: `Turbo pump bearing wear ${i} ${long("title", 20)}`,
  node_type: "fact",
  machine_area: "Vacuum > Turbo pump",
  document_name: "manual.pdf",
  content: long("content"),
  expert_statement: long("expert", 10),
  valid_for: long("valid", 10),
  governing_relation: "P = k \\omega^2",
});

/** Answers far over the cap, one per digester, with the number of items each holds. */
const LARGE_ANSWERS: [string, unknown, number][] = [
  ["search_kb", many(120, node), 120],
  ["search_kb", { results: many(50, node), count: 50, note: long("note") }, 50],
  ["get_kb_node_detail", { nodes: many(30, node), note: long("elsewhere") }, 30],
  [
    "search_materials",
    {
      results: many(25, (i) => ({ tier: "documented", title: long("t", 10), where: long("w", 10), excerpt: long("e"), valid_for: "x" + i })),
      document_sections: many(10, (i) => ({ document: "manual.pdf", title: `Section ${i}`, page_start: i, page_end: i + 2 })),
      total: 300,
      next_cursor: "MjU6NQ==",
      hint: long("hint", 5),
    },
    35,
  ],
  [
    "search_materials",
    { knowledge: many(20, node), past_investigations: many(20, (i) => ({ title: `Case ${i}`, status: "resolved" })), document_sections: [] },
    40,
  ],
  [
    "get_document_map",
    {
      name: "manual.pdf",
      page_count: 400,
      extraction_state: "skimmed",
      sections: many(300, (i) => ({ title: long("section", 8), page_start: i, page_end: i + 1, kind: "procedure" })),
      deep_read_ranges: [[1, 40]],
      note: "n",
    },
    300,
  ],
  [
    "read_document_region",
    { document: "manual.pdf", pages: [10, 40], cached: true, nodes: many(30, node), note: long("note", 5) },
    30,
  ],
  ["similar_cases", { count: 10, cases: many(10, (i) => ({ title: long("case", 8), status: "resolved", outcome: "fixed", why: long("why", 10), header: long("h", 10), fix_held: i % 2 === 0, conclusion: long("c") })), note: "n" }, 10],
  ["search_investigations", { count: 25, cases: many(25, (i) => ({ title: `Case ${i} ${long("t", 10)}`, status: "active", conclusion: long("c") })) }, 25],
  ["upstream_causes", { symptom: "E-104", causes_total: 90, by_class: { environmental: many(45, (i) => ({ cause: `heat ${i}`, chain: long("chain", 20), provenance: "extracted" })), parameter: many(45, (i) => ({ cause: `gain ${i}`, chain: long("chain", 20), provenance: "inferred" })) }, note: long("n", 10) }, 90],
  ["predict", { cause: "worn bearing", hypothesis: "H1", effects: many(40, (i) => ({ effect: `vibration ${i}`, kind: "signal", observable: true, observe_via: "accelerometer", chain: long("chain", 20), provenance: "taught" })), note: "n" }, 40],
  ["get_procedure", { procedure: "Venting the chamber", citation: "manual.pdf p.4-6", valid_for: "generation B", fields: Object.fromEntries(many(20, (i) => [`field${i}`, many(20, (j) => long(`step${j}`, 3))])), not_recorded: ["interlocks"], other_versions: ["Venting the chamber [generation C]"], note: long("note", 10) }, 21],
];

describe("digests stay within their caps", () => {
  it.each(LARGE_ANSWERS)("%s: at most 2,000 characters, every item shown or counted", (tool, data, items) => {
    const digest = digestToolResult(tool, data);
    expect(digest.length).toBeLessThanOrEqual(DIGEST_LIMIT);
    const more = /\n\(\+(\d+) more not shown\)(\n|$)/.exec(digest);
    expect(more, digest.slice(-200)).not.toBeNull();
    expect(Number(more![1])).toBeGreaterThan(0);
    expect(Number(more![1])).toBeLessThan(items);
  });

  it("any other tool's answer is its shrunk JSON, within the cap", () => {
    const data = {
      files: many(100, (i) => `notes/${i}.md`),
      deep: [[[[["too deep"]]]]],
      text: "x".repeat(500),
      images: [{ media_type: "image/png", data: "A".repeat(10_000) }],
    };
    const digest = digestToolResult("list_workspace_files", data);
    expect(digest.length).toBeLessThanOrEqual(DIGEST_LIMIT);
    expect(digest).not.toContain("AAAA");
    const small = digestToolResult("workspace_map", { deep: [[[[["too deep"]]]]], text: "x".repeat(500), files: many(50, String) });
    const parsed = JSON.parse(small);
    expect(parsed.files).toHaveLength(40);
    expect(parsed.text).toHaveLength(160);
    expect(parsed.text.endsWith("…")).toBe(true);
    expect(parsed.deep).toEqual([[["[1 items]"]]]);
  });

  it("the critique keeps its report's lines, up to 3,000 characters", () => {
    const report = "Strongest alternative explanation: heat.\n\nWeakest citation: p.4.\n" + "more ".repeat(1000);
    const digest = digestToolResult("critique", { target: "the case Drift", report });
    expect(digest.startsWith("Critique of the case Drift:\nStrongest alternative explanation: heat.\n\nWeakest citation")).toBe(true);
    expect(digest.length).toBe(3000);
    expect(digest.endsWith("…")).toBe(true);
  });

  it("composeDigest gives way with earlier item lines so that the count fits", () => {
    const digest = composeDigest({ head: ["head"], items: many(10, (i) => `${i}`.padEnd(30, "x")), limit: 100 });
    expect(digest.length).toBeLessThanOrEqual(100);
    const lines = digest.split("\n");
    expect(lines[0]).toBe("head");
    expect(lines.at(-1)).toBe(`(+${10 - (lines.length - 2)} more not shown)`);
  });
});

describe("per-tool digests", () => {
  it("a search_kb node line names its type, area, document and short id, then its statement and validity", () => {
    const digest = digestToolResult("search_kb", {
      results: [
        {
          id: "abcdef0123456789",
          title: "Bearing   wear",
          node_type: "fact",
          machine_area: "Vacuum > Turbo",
          source_section: "4.2 Maintenance",
          expert_statement: "Expert: Ana, 2024-05-01",
          valid_for: "DOES NOT APPLY: generation C only",
          content: "Bearings wear\nafter 20,000 h.",
        },
      ],
      count: 1,
      note: "1 result is for another generation",
    });
    expect(digest).toBe(
      "1 matching nodes\nnote: 1 result is for another generation\n" +
        "1. Bearing wear [fact; Vacuum > Turbo; 4.2 Maintenance; id=abcdef01] {Expert: Ana, 2024-05-01; DOES NOT APPLY: generation C only}: Bearings wear after 20,000 h.",
    );
  });

  it("a node read in full keeps its governing relation line when its text is cut", () => {
    const digest = digestToolResult("get_kb_node_detail", many(15, node));
    const lines = digest.split("\n");
    expect(lines[0]).toBe("15 nodes read in full");
    expect(lines[2]).toBe("relation: P = k \\omega^2");
    expect(lines.filter((l) => l.startsWith("relation: ")).length).toBe(lines.filter((l) => l.startsWith("Turbo")).length);
    expect(digestToolResult("get_kb_node_detail", [node(1)]).split("\n")[0]).toBe("1 node read in full");
  });

  it("run_python keeps the first 35 % of its printed text and its end", () => {
    const printed = many(400, (i) => `row ${String(i).padStart(3, "0")}`).join("\n");
    const digest = digestToolResult("run_python", { stdout: printed, result: "42", figures: 2 });
    const [error, figures, ...rest] = digest.split("\n");
    expect(error).toBe("result: 42");
    expect(figures).toBe("2 figures drawn");
    const kept = rest.join("\n").replace(/^printed: /, "");
    const [head, tail] = kept.split("\n...\n");
    expect(head).toBe(printed.slice(0, 490));
    expect(tail).toBe(printed.slice(printed.length - 910));
    expect(digestToolResult("run_python", { figures: 1 })).toBe("1 figure drawn");
    expect(digestToolResult("run_python", {})).toBe("ran; printed and returned nothing");
    expect(digestToolResult("run_python", { error: "NameError: x", stdout: "short" })).toBe("error: NameError: x\nprinted: short");
  });

  it("a draft part says nothing was written and how to go on", () => {
    expect(digestToolResult("append_workspace_file", { path: "r.html", drafted: true, draft: "d-1", part: 2, draft_size: 100 })).toBe(
      'Part 2 of draft d-1 of r.html was drafted; nothing was written at that point. While the draft is open, continue it with append_workspace_file and draft "d-1", the final part with last: true.',
    );
  });
});

describe("compactToolResult", () => {
  it("keeps only the listed members, at most 8 artifacts with short labels, and the digest", () => {
    const artifacts = [
      ...many(10, (i) => ({ kind: "workspace_file", path: `notes/${i}.md`, label: `Note ${i} ${"long ".repeat(40)}` })),
      { kind: "secret_kind", id: "x", label: "never kept" },
    ];
    const stored = compactToolResult(
      toolSuccess("write_workspace_file", {
        count: 3,
        opened: true,
        document_id: "doc_1",
        status: "written",
        title: "Note",
        machine: "sem",
        content: "x".repeat(10_000),
        images: [{ media_type: "image/png", data: "AAAA" }],
        artifacts: [artifacts[10], ...artifacts.slice(0, 10)],
      }),
    );
    const data = stored.data as Record<string, unknown>;
    expect(Object.keys(data).sort()).toEqual(["api_digest", "artifacts", "count", "document_id", "machine", "opened", "status", "title"]);
    const kept = data.artifacts as { kind: string; label: string; path: string }[];
    expect(kept).toHaveLength(8);
    expect(kept.every((a) => a.kind === "workspace_file" && a.label.length <= 120)).toBe(true);
    expect(kept[0].path).toBe("notes/0.md");
    expect(typeof data.api_digest).toBe("string");
    expect(compactToolResult(stored)).toBe(stored);
  });

  it("stores a list answer as its count and digest, and a failure with its error and no digest", () => {
    expect(compactToolResult(toolSuccess("search_kb", [{ title: "A" }, { title: "B" }]))).toEqual({
      toolName: "search_kb",
      success: true,
      data: { count: 2, api_digest: "2 matching nodes\n1. A\n2. B" },
    });
    expect(compactToolResult(toolFailure("search_kb", "Query is required"))).toEqual(toolFailure("search_kb", "Query is required"));
  });
});
