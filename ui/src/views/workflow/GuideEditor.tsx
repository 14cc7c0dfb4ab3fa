// "How Zelt reads your documents": the space's reading guide, three texts the
// reading model is told beside Zelt's own instructions.
import type { ProfileDraft } from "../../workflow/draft";
import { GUIDE_LIMIT, type ProfileGuide } from "../../workflow/profile";
import { Section } from "../settings/parts";

const GUIDE_HINT =
  "What the model is told beside Zelt's own reading instructions: part-number patterns, naming conventions, what to file where. Applies to everyone in the organisation; a person's own workflow carries none.";

const PARTS: readonly { key: keyof ProfileGuide; label: string; example: string }[] = [
  { key: "reading", label: "Reading pages", example: 'e.g. Part numbers follow the pattern BW-xxx-yyy; a table titled "Alarm list" is the error-code list.' },
  { key: "filing", label: "Filing what was read", example: "e.g. File anything about the power supply under Power, never under the beam column." },
  { key: "indexing", label: "Building the index", example: "e.g. Keep the index areas as the machine chapters: beam column, stage, vacuum, power, software." },
];

export function GuideEditor({ draft, onChange }: { draft: ProfileDraft; onChange: (d: ProfileDraft) => void }) {
  return (
    <Section title="How Zelt reads your documents" hint={GUIDE_HINT}>
      {PARTS.map((part) => (
        <label key={part.key} className="workflow-stacked-field">
          <span>{part.label}</span>
          <textarea
            className="workflow-input workflow-textarea"
            rows={3}
            maxLength={GUIDE_LIMIT}
            placeholder={part.example}
            value={draft.guide[part.key]}
            onChange={(e) => onChange({ ...draft, guide: { ...draft.guide, [part.key]: e.target.value.slice(0, GUIDE_LIMIT) } })}
          />
        </label>
      ))}
    </Section>
  );
}
