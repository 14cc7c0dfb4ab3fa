// Opening and recording a case: the mechanism map, the frames, findings, the
// header, hypotheses, diagnostics, the conclusion and what is kept afterwards.

import type { ToolText } from "./textTypes";

export const CASE_RECORDING_TOOL_TEXTS: Readonly<Record<string, ToolText>> = {
  open_investigation: {
    description:
      "Open a case when the user reports a machine problem and no case is active here; an active case with the same title is reused. Title: 4 to 8 words naming the symptom or component, e.g. \"Placement drift after stage service\". The case binds to this conversation. Not for lookups, design decisions (frame_design) or explanations (frame_explain).",
    parameters: {
      title: { description: "Case title, 4 to 8 words, symptom or component first" },
    },
  },
  map_mechanisms: {
    description:
      "Map the active case's hypothesis space from first principles before broad retrieval: candidate mechanisms across distinct classes, each with the knowledge it needs (\"how is the beam deflected?\"). Required once per case; re-map after a new symptom. Answer needs with targeted lookups while mapping; unanswered needs become assumptions.",
    parameters: {
      mechanisms_json: {
        description:
          "JSON array [{\"mechanism_class\",\"description\",\"knowledge_needs\":[\"...\"]}] across distinct classes: parameter, layout_geometry, temporal_scheduling, sacrificial_element, material_process, environmental, human_procedural",
      },
    },
  },
  frame_design: {
    description:
      "Frame a design or product decision before searching, so the documents inform the options instead of defining them: at least three options, one of them doing nothing; the constraints; weighted criteria; what must be known. It is the design counterpart of map_mechanisms. Kept with this conversation, shown to the user and carried in every turn; in a case without a mechanism map it lets a few searches run for this question, each logged on the case. Not for choosing a remedy for a fault not yet diagnosed: that is troubleshooting. Frame again when the question changes.",
    parameters: {
      question: { description: "The decision to make, one sentence" },
      options_json: {
        description:
          "JSON array [{\"name\",\"description\"}], at least 3, distinct in kind; the keep-as-is option gets \"do_nothing\": true",
      },
      constraints_json: {
        description: "JSON array of strings: the constraints (physics, the machine, schedule, customer, budget)",
      },
      criteria_json: { description: "JSON array [{\"name\",\"weight\"}], at least 2; weights are relative" },
      knowledge_needs_json: { description: "JSON array of strings: what must be known to decide, at least one" },
    },
  },
  frame_explain: {
    description:
      "Frame a written explanation (a page, a report section, a note for someone else) before writing it: who reads it, how deep, what they already know, and what they must be able to decide after reading. Kept with this conversation, shown to the user and carried in every turn; in a case without a mechanism map it lets a few searches run for it, each logged on the case. Not for answering the user's own question.",
    parameters: {
      topic: { description: "What is explained" },
      audience: { description: "Who reads it, by role" },
      depth: { description: "How deep", enum: ["overview", "working", "expert"] },
      assumes: { description: "What the reader already knows" },
      decision: { description: "What the reader must be able to decide or do after reading" },
    },
  },
  record_finding: {
    description:
      "Record one piece of verified evidence in the active case, with its citation; not for speculation. kind \"new_symptom\" for a new symptom: it re-opens the mechanism map.",
    parameters: {
      text: { description: "One or two sentences" },
      citation: { description: "Provenance: \"manual p.44\", \"user reported\", \"case <title>\"" },
      kind: { description: "evidence (default) or new_symptom", enum: ["evidence", "new_symptom"] },
      links_json: {
        description:
          "Once hypotheses exist: JSON array [{\"hypothesis\":\"H1\",\"relation\":\"supports|refutes|neutral\",\"strength\":\"weak|moderate|strong\"}], what this finding says about each hypothesis",
      },
      fields_json: {
        description: "JSON of the fields the user's workflow profile requires, when the protocol lists any",
      },
    },
  },
  set_case_header: {
    description:
      "Record what the active case is about, in its header (every field optional; an empty value clears it): the machine (equipment_key: its key or name; stored as the registered key), serial, generation, software_version, subsystem, customer, a one-line symptom_signature, and before closing the resolution_class. Works on a closed case too. The header makes the case findable later (search_investigations filters, similar_cases). fix_held records whether a confirmed fix held, only as the user reported it.",
    parameters: {
      fields_json: {
        description:
          "JSON object of the fields to set, e.g. {\"serial\":\"BW300-0042\",\"subsystem\":\"stage\",\"symptom_signature\":\"stage drifts 4 nm per hour at night\"}; values are text; resolution_class is one of replaced_part, adjusted_setting, software_change, maintenance, procedure_change, external_cause, no_fault_found, other",
      },
      fix_held: {
        description: "Only when the user said whether the confirmed fix held",
        enum: ["yes", "partly", "no"],
      },
      case_id: {
        description:
          "With fix_held only: a closed case this conversation is not bound to (search_investigations gives ids). Never reopen a case to record this.",
      },
    },
  },
  similar_cases: {
    description:
      "Find past cases like this one: by the case header (same machine, subsystem, generation), the words of the symptom signature, and their meaning (computed on the device). Each result says why it matched, and whether its fix held.",
    parameters: {
      signature: { description: "The symptom in one line, e.g. \"stage drifts 4 nm per hour at night\"" },
      equipment_key: { description: "The machine; defaults to the case header" },
      subsystem: { description: "The subsystem; defaults to the case header" },
      generation: { description: "The generation; defaults to the case header" },
      limit: { description: "Max results (default 5, max 10)" },
    },
  },
  record_section_entry: {
    description:
      "Add an entry to a custom section of the active case, defined by the user's workflow profile (the protocol lists sections and keys). It shows in the case and the service report.",
    parameters: {
      section: { description: "Section key as listed" },
      text: { description: "One or two sentences" },
      fields_json: { description: "JSON of that section's fields, when it has any" },
    },
  },
  propose_hypotheses: {
    description:
      "Replace the active case's ranked hypotheses (an open case only). Each has a confidence (a number from 0 to 1), a causal chain (arrow-separated), a mechanism_class, its assumptions (inferred, not documented; [] when fully documented) and a test that confirms or refutes it. The top 4 must span 3 or more classes (variations of one knob are one hypothesis); single_class_justification only when the problem provably lives in one class. Re-rank after new evidence.",
    parameters: {
      hypotheses_json: {
        description:
          "JSON array [{\"id\"(to keep one, e.g. \"H2\"),\"claim\",\"confidence\",\"causal_chain\",\"mechanism_class\",\"assumptions\":[\"...\"],\"test\",\"evidence\":[{\"finding\":3,\"relation\":\"supports\",\"strength\":\"strong\"}]}], best first",
      },
      single_class_justification: { description: "Why the top hypotheses may share one class" },
    },
  },
  set_diagnostic_steps: {
    description:
      "Set the active case's ordered checklist: information gain over effort, cheap splitting checks first.",
    parameters: {
      steps_json: {
        description:
          "JSON array [{\"step\",\"checks_hypothesis\",\"effort\"}] (effort: minutes or hours); add \"fields\" when the protocol lists step fields",
      },
    },
  },
  update_conclusion: {
    description:
      "Write the active case's conclusion. Set outcome only when the user confirms resolution.",
    parameters: {
      conclusion: { description: "Root cause and resolution, citing the decisive evidence" },
      outcome: { description: "Only when resolved", enum: ["confirmed", "refuted", "inconclusive", "partial"] },
      confirmed_hypothesis: {
        description:
          "With outcome \"confirmed\": the id of the hypothesis that proved to be the cause (H1, H2...), or \"none\" when it was none of them",
      },
    },
  },
  create_sub_investigation: {
    description:
      "Open a child case for a separable sub-question. It shows under this case; when it concludes, record its result here with record_finding.",
    parameters: {
      title: { description: "Sub-question title" },
    },
  },
  suggest_lesson: {
    description:
      "Propose a lesson learned in this case (e.g. \"the chamber drifts after a weekend idle\"). The user approves it on a card; it is then saved as low-confidence tribal knowledge, never cited as documented; entity links it into the machine model.",
    parameters: {
      lesson: { description: "One or two sentences" },
      entity: { description: "Entity it belongs to, if any" },
    },
  },
  save_deliverable: {
    description:
      "Draft a report into deliverables/<folder>/: at resolution the case's findings, steps and conclusion become its body. folder is a short kebab-case topic, or an existing deliverables folder for related reports (check with list_workspace_files); never a random id.",
    parameters: {
      filename: { description: "e.g. \"placement-drift-report.md\"" },
      folder: { description: "Kebab-case topic folder under deliverables/" },
      content: { description: "Full markdown report" },
    },
  },
};
