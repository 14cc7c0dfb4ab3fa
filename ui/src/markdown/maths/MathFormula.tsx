// One formula of rendered text. KaTeX's output is the one markup inserted as
// HTML besides the sanitised diagrams: it is made from the formula, never
// copied from it.
import { memo, useMemo } from "react";

import { renderMath } from "./renderMath";

export const MATH_ERROR_COLOUR = "#cc0000";

export const MathFormula = memo(function MathFormula({ tex, display }: { tex: string; display: boolean }) {
  const result = useMemo(() => renderMath(tex, display), [tex, display]);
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
