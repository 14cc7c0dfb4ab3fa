// Recording what the user teaches and correcting the knowledge and the machine
// records, each on an approval card.

import type { ToolText } from "./textTypes";

export const KNOWLEDGE_CHANGE_TOOL_TEXTS: Readonly<Record<string, ToolText>> = {
  record_to_knowledge_base: {
    description:
      "Record knowledge as one document: learnings composed as markdown in content, or source_path for an existing note (recorded verbatim) or a PDF or Office file (read page by page, with citations); exactly one of the two. Zelt then extracts, links, files and indexes it, with progress in the chat. One call per discussion, even for one fact; fix an existing node with correct_node.",
    parameters: {
      title: { description: "Short title, under 100 characters" },
      content: { description: "The markdown document (unless source_path)" },
      source_path: { description: "Workspace path of a note or a PDF or Office file (unless content)" },
      equipment_key: { description: "Machine key; omit when the thread has a machine or there is one" },
    },
  },
  record_statement: {
    description:
      "Keep what a named person said about a machine, when the user relays it (\"our service engineer says the bearing lasts two years\"): an expert statement, its own tier, never mixed with what documents say. Search shows it as \"Expert: name, date\". A document read later that confirms or contradicts it is linked to it; a contradiction is left to the user. The user approves it on a card.",
    parameters: {
      person: { description: "Who said it: name and role, as the user gave them" },
      date: { description: "When it was said (a date or a month)" },
      claim: { description: "What was said, as close to the words as the user gave them" },
      context: { description: "Where or on what it was said (a site visit, a call about the stage)" },
      confidence: { description: "How sure the person was", enum: ["low", "medium", "high"] },
      machine: { description: "The machine it is about; defaults to the case's or the only one" },
    },
  },
  correct_node: {
    description:
      "Record the user's correction of one knowledge node, by node_id: search first and confirm which node they mean. The original stays with its citation; a user-verified correction supersedes it in retrieval. corrected_statement is the exact wording to keep, not a paraphrase.",
    parameters: {
      node_id: { description: "Node id from a search or walk" },
      corrected_statement: { description: "The corrected fact, verbatim" },
      reason: { description: "Why the original is wrong (shown on the card)" },
    },
  },
  correct_edge: {
    description:
      "Correct one link the user says is wrong (a correction recorded as the cause of what it corrects, a reversed direction, a link that should not exist): change its relation, or remove it with \"none\". The old link stays in Versions. Name both ends exactly or by id, and the relation as it is.",
    parameters: {
      from: { description: "Start node: exact title or id" },
      relation: { description: "Relation now, e.g. causes" },
      to: { description: "End node: exact title or id" },
      new_relation: {
        description: "What it should be, or none",
        enum: ["causes", "mitigates", "requires", "controls", "depends_on", "measured_by", "resolves", "part_of", "contains", "connects_to", "supplies", "related", "references", "contradicts", "conflicts_with", "none"],
      },
      reason: { description: "Why it is wrong (shown on the card)" },
    },
  },
  adjust_skeleton: {
    description:
      "Apply one change the user asked for to the machine model: add a subsystem under an area, rename, merge one area into another, or move one. Areas the user made are protected.",
    parameters: {
      operation: { description: "What to do", enum: ["add", "rename", "merge", "move"] },
      slot_title: { description: "Area to change (for add: the new area's title)" },
      detail: {
        description: "rename: new title; merge: surviving area; add or move: parent area (omit for top level)",
      },
      equipment_key: { description: "Machine key; omit when there is one machine" },
    },
  },
  merge_machines: {
    description:
      "Fold a duplicate machine record into its canonical machine once the user confirms they are the same tool; its key becomes an alias and its documents and teachings move. Irreversible: name both machines.",
    parameters: {
      duplicate: { description: "Key or name to fold away" },
      canonical: { description: "Key or name that stays; defaults to this thread's machine" },
    },
  },
  rename_machine: {
    description:
      "Rename a machine when the user asks. Names never change on their own (a document about a feature or revision files under its machine); the old name stays as an alias. The same machine recorded twice: merge_machines.",
    parameters: {
      new_name: { description: "The new name, as the user writes it" },
      equipment_key: { description: "Key or current name; omit when there is one machine" },
    },
  },
  set_machine_family: {
    description:
      "Link machine generations into a family so shared knowledge applies to all (e.g. corrections valid across two generations). Shared documents can then be filed on the family; differences stay on each generation.",
    parameters: {
      family_name: { description: "Family name, e.g. \"Writer platform\"" },
      generations: { description: "Comma-separated machine keys or names" },
    },
  },
  pin_index_section: {
    description:
      "Pin a section of a machine overview so automatic merges never rewrite it, when the user says it is exactly right.",
    parameters: {
      section_title: { description: "The exact section heading" },
      equipment_key: { description: "Machine key; omit when there is one machine" },
    },
  },
};
