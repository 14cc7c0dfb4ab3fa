// The ranked hypotheses: each claim with its mechanism class, confidence,
// causal chain, test and the assumptions it rests on.
import { capitalized, percent, type ReadHypothesis } from "../../../assistant/cases";
import { labelOf } from "../../../workflow/profile";
import { SECTION_TEXTS, withBlanks } from "../caseTexts";
import { CaseSection, EmptyText } from "./parts";
import type { SectionProps } from "./sectionProps";

/** The chain's steps, split at "->" or "→". */
export const chainSteps = (chain: string): string[] =>
  chain
    .split(/->|→/)
    .map((s) => s.trim())
    .filter((s) => s !== "");

function Chain({ chain }: { chain: string }) {
  const steps = chainSteps(chain);
  if (steps.length < 2) return <p className="case-chain-text">{chain.trim()}</p>;
  return (
    <p className="case-chain" aria-label="Causal chain">
      {steps.map((step, i) => (
        <span key={i} className="case-chain-part">
          {i > 0 && <span className="case-chain-arrow">→</span>}
          <span className="case-chip chain">{step}</span>
        </span>
      ))}
    </p>
  );
}

function Hypothesis({ h, position }: { h: ReadHypothesis; position: number }) {
  const share = h.confidenceUnknown ? 0 : Math.round(h.confidence * 100);
  return (
    <li className="case-hypothesis">
      <div className="case-hypothesis-head">
        <span className="case-entry-number">{h.id || String(position)}</span>
        <p className="case-hypothesis-claim">{h.claim}</p>
        <span className="case-confidence" title={percent(h)}>
          <span className="case-confidence-bar" aria-hidden="true">
            <span style={{ width: `${share}%` }} />
          </span>
          <span className="case-confidence-value">{percent(h)}</span>
        </span>
      </div>
      <div className="case-hypothesis-body">
        {h.mechanism_class && <span className="case-chip class">{withBlanks(h.mechanism_class)}</span>}
        {h.causal_chain && h.causal_chain.trim() !== "" && <Chain chain={h.causal_chain} />}
        {h.test && <p className="case-test">{SECTION_TEXTS.test(h.test)}</p>}
        {(h.assumptions ?? []).map((a, i) => (
          <p key={i} className="case-assumption" title={SECTION_TEXTS.assumedTip}>
            {SECTION_TEXTS.assumed(a)}
          </p>
        ))}
      </div>
    </li>
  );
}

export function HypothesesSection({ c, profile }: Omit<SectionProps, "people">) {
  const heading = SECTION_TEXTS.count(capitalized(labelOf(profile, "hypotheses")), c.hypotheses.length);
  return (
    <CaseSection heading={heading}>
      {c.hypotheses.length === 0 ? (
        <EmptyText>{SECTION_TEXTS.noHypotheses}</EmptyText>
      ) : (
        <ol className="case-hypotheses">
          {c.hypotheses.map((h, i) => (
            <Hypothesis key={h.uid ?? h.id ?? i} h={h} position={i + 1} />
          ))}
        </ol>
      )}
    </CaseSection>
  );
}
