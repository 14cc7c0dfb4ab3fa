// Reading the workspace, checking a page, pinning a result and the critique pass.

import type { ToolText } from "./textTypes";

export const WORKSPACE_READING_TOOL_TEXTS: Readonly<Record<string, ToolText>> = {
  list_workspace_files: {
    description:
      "List the files and folders in a workspace folder.",
    parameters: {
      path: { description: "Folder; \"\" for the root" },
    },
  },
  read_workspace_file: {
    description:
      "Read a workspace file by line range; lines come numbered (\"12<TAB>text\", the number is not part of the file), except in the HTML text view. HTML reads as text by default, without line numbers; mode outline gives headings with the file's line numbers. PDF and Office files come as extracted text with [Page n] markers. Read only the region you need (find it with search_workspace or the outline); change files with edit_workspace_file, never by paging through and rewriting them.",
    parameters: {
      path: { description: "Workspace path, e.g. \"notes/calibration.md\"" },
      mode: {
        description:
          "text (HTML default, no line numbers), outline (headings with the file's line numbers) or raw (the file as it is; use it for edit line numbers)",
        enum: ["text", "outline", "raw"],
      },
      start_line: { description: "First line, 1-based (default 1)" },
      line_count: { description: "Lines to return (default 300, max 1000)" },
      offset: { description: "Legacy character offset; prefer start_line" },
    },
  },
  render_check: {
    description:
      "Open an HTML workspace file the way the viewer shows it, in a hidden frame, and report what went wrong: script errors and files that failed to load, formulas that failed or were left as raw TeX, content that makes the page scroll sideways, and text below the contrast minimum in the light or the dark theme (the colours of the house stylesheet are not counted). Run it after an HTML page is written or changed, once that write is approved (never in the same response as its card), and fix what it reports before calling the page done.",
    parameters: {
      path: { description: "Workspace path of the HTML file" },
      width: { description: "Page width in pixels to check at (default 960; 390 for a phone)" },
    },
  },
  pin_result: {
    description:
      "Keep a settled result word for word for the rest of this conversation: a final table, an equation, a derived value with its units. Pinned results ride in every turn and survive condensation, so they are never derived again differently. At most 8 pins of 4,000 characters; the same title replaces a pin; remove: true unpins it.",
    parameters: {
      title: { description: "Short name, e.g. \"Stage drift budget\"" },
      content: { description: "The result word for word: a markdown table, a LaTeX equation, values with units" },
      remove: { description: "Unpin the result with this title" },
    },
  },
  critique: {
    description:
      "A second, skeptical reading of a case or a draft by another model call: the strongest alternative explanation not ruled out, the weakest citation, and the unstated assumption. Costs one extra call, so the user approves it. Default target: this conversation's case.",
    parameters: {
      case_id: { description: "The case to critique; defaults to the active one" },
      path: { description: "A draft in the workspace to critique instead of a case" },
    },
  },
  workspace_map: {
    description:
      "Map of the workspace: each file with size, last edit and a one-line summary; PDF and Office files say whether they are in the knowledge base (record one with record_to_knowledge_base).",
    parameters: {
      folder: { description: "Only this folder; omit for all" },
      limit: { description: "Max files (default 200, max 500)" },
    },
  },
  search_workspace: {
    description:
      "Search workspace file names and text contents. Content matches come as \"path:line: text\", ready for read_workspace_file or an edit anchor. To search notes by meaning use search_materials.",
    parameters: {
      query: { description: "Case-insensitive substring" },
      limit: { description: "Max content matches (default 30, max 100)" },
    },
  },
};
