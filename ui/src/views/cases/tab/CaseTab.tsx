// The "investigation" tab: the case its tab names, kept in the tab's title.
import { useEffect } from "react";

import { caseTabTitle } from "../../../assistant/cases";
import { useTabStore, type Tab } from "../../../foundation/stores/tabStore";
import { useCase } from "../caseQueries";
import { CaseView } from "./CaseView";

/** A title changed in the tab (or by the assistant) shows in the tab bar too. */
function useTabTitle(tab: Tab): void {
  const title = useCase(tab.entityId ?? "").data?.title;
  useEffect(() => {
    if (!title) return;
    const shown = caseTabTitle(title);
    if (shown !== tab.title) useTabStore.getState().morphTab(tab.id, { ...tab, title: shown });
  }, [title, tab]);
}

export function CaseTab({ tab }: { tab: Tab }) {
  useTabTitle(tab);
  return <CaseView caseId={tab.entityId ?? null} />;
}
