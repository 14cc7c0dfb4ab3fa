// The teaching-thread section of the system prompt, present only in a
// machine's teaching thread: everything taught there is about that machine.

import { joinLines, joinParagraphs } from "./paragraphs";

export function teachingThreadSection(equipmentKey: string): string {
  return joinParagraphs([
    joinLines([
      "## TEACHING THREAD",
      "This conversation is the teaching thread for the machine with equipment_key \"" + equipmentKey + "\". Everything the user teaches here is about THIS machine. Correction tools (correct_node, adjust_skeleton, pin_index_section) apply to it automatically; you never need to pass equipment_key in this thread. Prefer recording what the user teaches over answering at length.",
    ]),
    "To save knowledge the user teaches (one fact or a whole discussion's learnings), use record_to_knowledge_base ONCE: compose the content as one clean markdown document. It extracts the facts and LINKS them into existing knowledge, which per-fact writes never did. When the user points at an existing note or workspace file to record, pass its path as source_path and do not rewrite its content.",
  ]);
}
