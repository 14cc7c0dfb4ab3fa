// The settings window's Knowledge quality page: is the agent finding what it
// should? Six sections, any failure of theirs in one red line at the top. A
// change of space starts the page afresh.
import { useMemo, useState } from "react";

import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { PageHead } from "../../settings/parts";
import { CalibrationSection } from "./CalibrationSection";
import { ExpertConflictsSection } from "./ExpertConflictsSection";
import { FailedLookupsSection } from "./FailedLookupsSection";
import { FilingCheckSection } from "./FilingCheckSection";
import { LinkCheckSection } from "./LinkCheckSection";
import { QualityScope } from "./qualityParts";
import { QUALITY_TEXTS as T } from "./qualityTexts";
import { RetrievalSection } from "./RetrievalSection";
import "./quality.css";

function Sections({ space, userId }: { space: string; userId: string }) {
  const [error, setError] = useState<string | null>(null);
  const scope = useMemo(() => ({ space, userId, report: setError }), [space, userId]);
  return (
    <QualityScope.Provider value={scope}>
      {error && (
        <p className="quality-error quality-top-error" role="alert">
          {error}
        </p>
      )}
      <RetrievalSection />
      <LinkCheckSection />
      <FilingCheckSection />
      <FailedLookupsSection />
      <CalibrationSection />
      <ExpertConflictsSection />
    </QualityScope.Provider>
  );
}

export function KnowledgeQualityPage() {
  const space = useSpaceStore((s) => s.orgId);
  const userId = useSpaceStore((s) => s.currentUserId);
  return (
    <div className="quality-page">
      <PageHead title={T.title} hint={T.hint} />
      <Sections key={space} space={space} userId={userId} />
    </div>
  );
}
