// KaTeX, a quarter of a megabyte of script, is a chunk of its own: fetched
// right after the start page stands (App) or by the first formula drawn before
// then, so that the window's start reads and runs none of it. Until it is in,
// a formula shows its source (`MathFormula`); once it is in, every later
// formula is drawn at once. A fetch that fails is
// forgotten, so the next formula tries again.
import { useEffect, useState } from "react";

import type { renderMath } from "./renderMath";

type RenderMath = typeof renderMath;

let loaded: RenderMath | null = null;
let loading: Promise<RenderMath> | null = null;

/** The formula renderer, fetched once (the static export waits for it before drawing). */
export function loadMathRenderer(): Promise<RenderMath> {
  if (!loading) {
    const fetching = import("./renderMath").then((module) => (loaded = module.renderMath));
    loading = fetching;
    fetching.catch((e) => {
      if (loading === fetching) loading = null;
      console.warn("[markdown] the formula renderer could not be loaded", e);
    });
  }
  return loading;
}

/** The renderer once it is in, else null (and it is fetched; the caller draws again when it arrives). */
export function useMathRenderer(): RenderMath | null {
  const [render, setRender] = useState<RenderMath | null>(() => loaded);
  useEffect(() => {
    if (render) return;
    let live = true;
    loadMathRenderer().then(
      (arrived) => live && setRender(() => arrived),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [render]);
  return render;
}
