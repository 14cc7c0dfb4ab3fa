// The mechanisms the case was mapped to before broad retrieval, and whether
// the map has gone stale.
import type { MechanismMap } from "../../../assistant/cases";
import { SECTION_TEXTS, withBlanks } from "../caseTexts";
import { CaseSection } from "./parts";

export function MechanismSpace({ map }: { map: MechanismMap | null }) {
  if (!map || map.mechanisms.length === 0) return null;
  return (
    <CaseSection heading={SECTION_TEXTS.mechanisms(map.mechanisms.length)}>
      {map.stale_reason && <p className="case-stale-map">{SECTION_TEXTS.staleMap(map.stale_reason)}</p>}
      <ul className="case-mechanisms">
        {map.mechanisms.map((m, i) => (
          <li key={i} className="case-mechanism">
            <span className="case-chip class">{withBlanks(m.mechanism_class)}</span>
            <div className="case-mechanism-body">
              <p>{m.description}</p>
              {m.knowledge_needs.length > 0 && <p className="case-needs">{SECTION_TEXTS.needs(m.knowledge_needs)}</p>}
            </div>
          </li>
        ))}
      </ul>
    </CaseSection>
  );
}
