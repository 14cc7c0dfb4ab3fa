// Writing workspace files: the draft protocol, the page vocabulary of HTML pages
// and the three forms of an edit.

import type { ToolText } from "./textTypes";

export const WORKSPACE_WRITING_TOOL_TEXTS: Readonly<Record<string, ToolText>> = {
  write_workspace_file: {
    description:
      "Create a new file, or overwrite a small one. content is at most 24 KB (about 300 lines) per call: a longer file is drafted, the first part here with more: true (it returns a draft id), then each following part with append_workspace_file and that id, one part per response, the final part with last: true; nothing is written until one approval of the whole file. Change existing files with edit_workspace_file; overwriting one above 24 KB needs full_rewrite_reason. Notes default to notes/YYYY-MM-DD-<topic>.md; reuse existing folders and notes on the same topic. HTML: template \"zelt-document\", content is only the page body; Zelt adds the head, the house stylesheet (light and dark) and MathJax (\\( \\) inline, $$ $$ display). Page vocabulary: <header class=\"head\"> with <p class=\"meta\">, <h1>, <p class=\"byline\">; <div class=\"caveat\"> with provenance tags <span class=\"tag doc|inf|open\">; <nav><ol> of anchor links; <section id> with <h2><span class=\"n\">01</span>Title</h2>; <p class=\"a\">, <ul class=\"a\">; <div class=\"callout note|warn|ok|danger\"> with <h4>; <div class=\"two-col\"> of <div class=\"col\">; <table class=\"t\"> in <div class=\"tw\">; <figure class=\"fig-wide\"> with <div class=\"plot\"> holding an inline SVG (viewBox; classes .spine .guide .prof .dtc .ticktxt .axtxt .antxt) and <figcaption>; <p class=\"equation\">; <div class=\"reply\"> for a drafted message; <code> for values and names. No own stylesheet, fonts, colours, libraries, external files or emoji. Plots and animations: fixed viewBox, width 100%; clip dynamic paths to their track and clamp computed coordinates; auto-range axes a control can change, with moving guide lines; bound sliders to where the model holds; monospace fixed-width readouts; controls in <div class=\"key\"> with <button class=\"btn\">; one inline script with requestAnimationFrame, computed once, animating a cursor, paused when hidden or off screen, honouring prefers-reduced-motion.",
    parameters: {
      path: { description: "Workspace path, e.g. \"notes/topic.md\"" },
      content: { description: "File content; with a template, only the page body" },
      template: {
        description: "zelt-document for every HTML file unless the user wants another style",
        enum: ["zelt-document"],
      },
      title: { description: "Template title; defaults to the file name" },
      full_rewrite_reason: { description: "Only to overwrite an existing file above 24 KB: why an edit cannot do it" },
      more: { description: "More parts follow: starts a draft (nothing is written) and returns its id" },
    },
  },
  append_workspace_file: {
    description:
      "Add the next part of a drafted file (draft: the id write_workspace_file returned; one part per response), or, without draft, text to the end of an existing file; at most 24 KB per call. Continue exactly where the last part stopped, with nothing said between parts. In a zelt-document page the text goes inside the page. To change existing text use edit_workspace_file.",
    parameters: {
      path: { description: "Workspace path of the draft or the existing file" },
      content: { description: "The next part, continuing where the last stopped; may be empty only on the last part" },
      draft: { description: "The draft id, on every part after the first; leave out to add to an existing file" },
      last: { description: "The final part of a draft: one approval of the whole file, then it is written" },
      card: { description: "Set by Zelt on the approval card; never set it yourself" },
    },
  },
  edit_workspace_file: {
    description:
      "Change part of an existing file, in one of three forms. 1: old_string + new_string replaces one unique occurrence (matched exactly, then ignoring leading and trailing whitespace per line). 2: edits, a list of replacements for this file under one approval; put every change to one file in one call. 3: start_line + end_line (+ new_text) replaces an inclusive line range from a raw or outline read (the HTML text view has no line numbers); omit new_text to delete. A failed match returns the closest regions: fix the anchor or use form 3, never rewrite the file.",
    parameters: {
      path: { description: "Workspace path" },
      old_string: { description: "Form 1: text to replace, unique in the file" },
      new_string: { description: "Form 1: replacement (omit to delete)" },
      replace_all: { description: "Form 1: replace every occurrence (default false)" },
      edits: {
        description: "Form 2: replacements, applied in order",
        items: {
          properties: {
            old_string: { type: "string", description: "Existing text to replace, unique in the file" },
            new_string: { type: "string", description: "Replacement text (empty to delete)" },
            replace_all: { type: "boolean", description: "Replace every occurrence (default false)" },
          },
          required: ["old_string", "new_string"],
        },
      },
      start_line: { description: "Form 3: first line, 1-based, inclusive" },
      end_line: { description: "Form 3: last line, inclusive" },
      new_text: { description: "Form 3: replacement; omit to delete" },
    },
  },
};
