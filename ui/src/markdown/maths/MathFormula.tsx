// One formula of rendered text. KaTeX's output is the one markup inserted as
// HTML besides the sanitised diagrams: it is made from the formula, never
// copied from it. Until the renderer is in (`mathRenderer`), the formula's
// source stands in its place, in the muted colour.
import { memo, useMemo } from "react";

import { useMathRenderer } from "./mathRenderer";

export const MATH_ERROR_COLOUR = "#cc0000";

export const MathFormula = memo(function MathFormula({ tex, display }: { tex: string; display: boolean }) {
  const renderMath = useMathRenderer();
  const result = useMemo(() => renderMath?.(tex, display), [renderMath, tex, display]);
  if (!result) return <span className={display ? "md-math-display md-math-pending" : "md-math md-math-pending"}>{tex}</span>;
  if ("error" in result)
    return (
      <span className="katex-error" style={{ color: MATH_ERROR_COLOUR }} title={result.error}>
        {tex}
      </span>
    );
  // A span either way: a display formula may sit inside a paragraph, and
  // KaTeX's display box lays itself out as a centred block.
  return (
    <span
      className={display ? "md-math-display" : "md-math"}
      title={result.note}
      dangerouslySetInnerHTML={{ __html: result.html }}
    />
  );
});
