// The share preview for the chosen team space, read again on each choice;
// only the answer to the latest choice is kept, so a slow answer to an earlier
// choice never stands for the current one.
import { useEffect, useRef, useState } from "react";

import { errorText, spaceSharePreview, type SharePreview } from "../../../foundation/native";

export interface PreviewState {
  /** The preview of the current choice; null while it is counted or when it failed. */
  preview: SharePreview | null;
  failure: string | null;
}

/** `toSpace` null: a new team space. `enabled` false: nothing is asked yet. */
export function useSharePreview(equipmentKey: string, toSpace: string | null, enabled: boolean): PreviewState {
  const [state, setState] = useState<PreviewState & { of: string | null | undefined }>({ of: undefined, preview: null, failure: null });
  const latest = useRef(0);
  useEffect(() => {
    if (!enabled) return;
    const asked = ++latest.current;
    setState({ of: undefined, preview: null, failure: null });
    spaceSharePreview(equipmentKey, toSpace).then(
      (preview) => asked === latest.current && setState({ of: toSpace, preview, failure: null }),
      (e) => asked === latest.current && setState({ of: toSpace, preview: null, failure: errorText(e) }),
    );
  }, [equipmentKey, toSpace, enabled]);
  return state.of === toSpace ? state : { preview: null, failure: null };
}
