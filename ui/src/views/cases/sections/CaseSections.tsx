// The case's sections in the workflow's order. The mechanism space and the
// gate log follow the findings; the sub-cases come just before the conclusion.
import type { CaseSummary } from "../../../assistant/cases";
import { caseLayout, type LaidOutSection } from "./caseLayout";
import { CaseSectionList } from "./CaseSectionList";
import { ConclusionSection } from "./ConclusionSection";
import { EvidenceGrid } from "./EvidenceGrid";
import { FindingsSection } from "./FindingsSection";
import { GateLogSection } from "./GateLogSection";
import { HypothesesSection } from "./HypothesesSection";
import { MechanismSpace } from "./MechanismSpace";
import type { SectionProps } from "./sectionProps";
import { StepsSection } from "./StepsSection";
import { SubInvestigations } from "./SubInvestigations";

const keyOf = (s: LaidOutSection): string => (s.kind === "custom" ? `custom:${s.section.key}` : `${s.kind}:${s.key}`);

function Section({ part, props, subCases }: { part: LaidOutSection; props: SectionProps; subCases: readonly CaseSummary[] }) {
  if (part.kind === "custom") return <CaseSectionList {...props} sectionKey={part.section.key} section={part.section} />;
  if (part.kind === "orphan") return <CaseSectionList {...props} sectionKey={part.key} section={null} />;
  switch (part.key) {
    case "findings":
      return (
        <>
          <FindingsSection {...props} />
          <MechanismSpace map={props.c.mechanismMap} />
          <GateLogSection log={props.c.gateLog} />
        </>
      );
    case "evidence_grid":
      return <EvidenceGrid {...props} />;
    case "hypotheses":
      return <HypothesesSection {...props} />;
    case "diagnostic_steps":
      return <StepsSection {...props} />;
    case "conclusion":
      return (
        <>
          <SubInvestigations children={subCases} />
          <ConclusionSection {...props} />
        </>
      );
  }
}

export function CaseSections({ subCases, ...props }: SectionProps & { subCases: readonly CaseSummary[] }) {
  return (
    <div className="case-sections">
      {caseLayout(props.profile, props.c.customSections).map((part) => (
        <Section key={keyOf(part)} part={part} props={props} subCases={subCases} />
      ))}
    </div>
  );
}
