// The two starting points of the editor: an empty new profile and the field
// service example, which shows every part a profile can change.
import type { ProfileScope, WorkflowProfile } from "./profile";

export interface ProfileStart {
  name: string;
  scope: ProfileScope;
  profile: WorkflowProfile;
}

export const newProfileStart = (): ProfileStart => ({
  name: "",
  scope: "org",
  profile: {
    labels: {},
    finding_fields: [],
    step_fields: [],
    sections: [],
    section_order: ["findings", "evidence_grid", "hypotheses", "diagnostic_steps", "conclusion"],
    report: null,
    reading_guide: { reading: "", filing: "", indexing: "" },
  },
});

export const FIELD_SERVICE_EXAMPLE_NAME = "Field service example";

export const fieldServiceExample = (): ProfileStart => ({
  name: FIELD_SERVICE_EXAMPLE_NAME,
  scope: "org",
  profile: {
    labels: { findings: "Observations", diagnostic_steps: "Action items", conclusion: "Root cause", service_report: "Service Report" },
    finding_fields: [
      { key: "lot_id", label: "Lot number", required: true },
      { key: "tool_id", label: "Tool ID", required: false },
    ],
    step_fields: [{ key: "owner", label: "Owner", required: false }],
    sections: [
      {
        key: "containment_actions",
        name: "Containment actions",
        purpose: "What was done to protect production while the cause was being found",
        fields: [{ key: "done_by", label: "Done by", required: false }],
      },
    ],
    section_order: ["findings", "containment_actions", "evidence_grid", "hypotheses", "diagnostic_steps", "conclusion"],
    report: {
      sections: [
        { key: "symptom", title: "Symptom", source: "intake" },
        { key: "observations", title: "Observations", source: "findings" },
        { key: "containment_actions", title: "Containment actions", source: "section:containment_actions" },
        { key: "actions_performed", title: "Actions performed", source: "steps_done" },
        { key: "root_cause", title: "Root cause", source: "conclusion" },
        { key: "parts_replaced", title: "Parts replaced", source: "free" },
        { key: "sign_off", title: "Sign-off", source: "static", body: "Engineer: ________   Date: ________" },
      ],
    },
    reading_guide: { reading: "", filing: "", indexing: "" },
  },
});
