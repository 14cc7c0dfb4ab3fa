// The value sets the reading calls' output schemas offer the model.
export { CANONICAL_LINK_TYPES } from "../../../foundation/data";

/** The section kind of a document's tables of rated values, as the skim labels
 *  sections and as reading jobs store them. */
export const RATED_VALUES_SECTION_KIND = "specifications";

export const SECTION_KINDS = [
  "troubleshooting",
  "error_codes",
  RATED_VALUES_SECTION_KIND,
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
