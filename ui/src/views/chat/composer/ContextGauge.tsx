// How full the conversation's context is: a small ring, hidden while empty,
// whose tooltip and colour change at 50 %, 80 % and 95 %.
import { gaugeStep } from "./contextSteps";

const RADIUS = 7;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;

export function ContextGauge({ fullness }: { fullness: number }) {
  const step = gaugeStep(fullness);
  if (!step) return null;
  const filled = Math.min(1, fullness) * CIRCUMFERENCE;
  return (
    <span className={`chat-gauge ${step.tone}`} role="img" aria-label={step.tip} title={step.tip}>
      <svg width="18" height="18" viewBox="0 0 18 18" aria-hidden="true">
        <circle className="chat-gauge-track" cx="9" cy="9" r={RADIUS} />
        <circle
          className="chat-gauge-fill"
          cx="9"
          cy="9"
          r={RADIUS}
          strokeDasharray={`${filled} ${CIRCUMFERENCE}`}
          transform="rotate(-90 9 9)"
        />
      </svg>
    </span>
  );
}
