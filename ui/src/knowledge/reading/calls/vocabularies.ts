// The value sets the reading calls' output schemas offer the model.
export { CANONICAL_LINK_TYPES } from "../../../foundation/data";

export const SECTION_KINDS = [
  "troubleshooting",
  "error_codes",
  "specifications",
  "procedure",
  "safety",
  "maintenance",
  "calibration",
  "theory",
  "overview",
  "other",
] as const;

export const STUB_TYPES = ["component", "subsystem", "sw_module", "signal", "parameter", "procedure", "defect_class"] as const;

export const EXTRACTED_NODE_TYPES = [
  ...STUB_TYPES,
  "fact",
  "specification",
  "error_code",
  "warning",
  "troubleshooting",
  "principle",
  "lesson",
  "document_metadata",
] as const;

export const DOCUMENT_NATURES = ["manual", "handbook", "support_note", "meeting_notes", "analysis", "equations", "other"] as const;
