// Which findings support, refute or leave untouched which hypotheses: a row
// per linked finding, a column per hypothesis.
import { labelOf } from "../../../workflow/profile";
import { cutWithDots, SECTION_TEXTS } from "../caseTexts";
import { evidenceGrid } from "./evidenceGrid";
import { CaseSection, EmptyText } from "./parts";
import type { SectionProps } from "./sectionProps";

const ROW_TEXT_LIMIT = 70;
const COLUMN_CLAIM_LIMIT = 32;

export function EvidenceGrid({ c, profile }: Omit<SectionProps, "people">) {
  const grid = evidenceGrid(c.findings, c.hypotheses);
  return (
    <CaseSection heading={labelOf(profile, "evidence_grid")}>
      {grid.rows.length === 0 ? (
        <EmptyText>{SECTION_TEXTS.gridNothingLinked}</EmptyText>
      ) : (
        <>
          <div className="case-grid-scroll">
            <table className="case-grid">
              <thead>
                <tr>
                  <th />
                  {c.hypotheses.map((h) => (
                    <th key={h.id} scope="col" title={h.claim}>
                      <span className="case-grid-id">{h.id}</span>
                      <span className="case-grid-claim">{cutWithDots(h.claim, COLUMN_CLAIM_LIMIT)}</span>
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {grid.rows.map((row) => (
                  <tr key={row.number}>
                    <th scope="row" title={row.finding.citation ? `${row.finding.text} [${row.finding.citation}]` : row.finding.text}>
                      <span className="case-grid-id">F{row.number}</span>
                      <span className="case-grid-finding">{cutWithDots(row.finding.text, ROW_TEXT_LIMIT)}</span>
                    </th>
                    {c.hypotheses.map((h) => {
                      const link = row.cells.get(h.id);
                      return link ? (
                        <td key={h.id} className={`case-grid-cell ${link.relation} ${link.strength}`}>
                          {`${link.relation}, ${link.strength}`}
                        </td>
                      ) : (
                        <td key={h.id} className="case-grid-cell none">
                          {SECTION_TEXTS.gridEmptyCell}
                        </td>
                      );
                    })}
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
          {grid.unlinked > 0 && <p className="case-grid-note">{SECTION_TEXTS.gridUnlinked(grid.unlinked)}</p>}
        </>
      )}
    </CaseSection>
  );
}
