// The one way the case tab changes its case: the change runs, the case is
// read again, and a failure shows as "Could not save the edit: {message}"
// while the case stays as it was read.
import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";

import { caseChanged } from "../../../assistant/cases";
import { errorText } from "../../../foundation/native";
import { VIEW_TEXTS } from "../caseTexts";

export interface CaseEditing {
  /** Runs the change; answers whether it went through. */
  edit: (change: () => Promise<unknown>) => Promise<boolean>;
  failure: string | null;
  dismiss: () => void;
}

const EditContext = createContext<CaseEditing | null>(null);

export function EditGuard({ children }: { children: ReactNode }) {
  const [failure, setFailure] = useState<string | null>(null);
  const edit = useCallback(async (change: () => Promise<unknown>) => {
    try {
      await change();
      setFailure(null);
      return true;
    } catch (e) {
      setFailure(VIEW_TEXTS.editFailed(errorText(e)));
      return false;
    } finally {
      caseChanged();
    }
  }, []);
  const value = useMemo(() => ({ edit, failure, dismiss: () => setFailure(null) }), [edit, failure]);
  return <EditContext.Provider value={value}>{children}</EditContext.Provider>;
}

export function useCaseEdit(): CaseEditing {
  const editing = useContext(EditContext);
  if (!editing) throw new Error("useCaseEdit outside EditGuard");
  return editing;
}

/** The failure of the last edit, with a way to put it away. */
export function EditFailure() {
  const { failure, dismiss } = useCaseEdit();
  if (!failure) return null;
  return (
    <div className="case-banner failed" role="alert">
      <span>{failure}</span>
      <button className="case-link-button" onClick={dismiss}>
        {VIEW_TEXTS.dismiss}
      </button>
    </div>
  );
}
