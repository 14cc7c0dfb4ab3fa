// Which view shows which kind of tab. The views come with the features they
// belong to, which mount them (frameSlots); until then a tab of that kind
// shows its title.
import type { ComponentType } from "react";

import type { Tab, TabType } from "../../stores/tabStore";
import { mountedTabView } from "./frameSlots";
import { WelcomeView } from "./WelcomeView";

export interface TabViewProps {
  tab: Tab;
}

function PendingView({ tab }: TabViewProps) {
  return (
    <div className="pending-view">
      <h2>{tab.title}</h2>
    </div>
  );
}

export const TAB_VIEWS: Readonly<Record<TabType, ComponentType<TabViewProps>>> = {
  welcome: WelcomeView,
  upload: PendingView,
  "system-index": PendingView,
  "kb-document": PendingView,
  "kb-node": PendingView,
  "ontology-node": PendingView,
  "knowledge-graph": PendingView,
  investigation: PendingView,
  "inferred-file": PendingView,
  "workspace-file": PendingView,
  "workspace-view": PendingView,
};

/** The view a feature mounted for the kind, else the placeholder; null for an unknown kind. */
export function viewOf(type: string): ComponentType<TabViewProps> | null {
  if (!Object.prototype.hasOwnProperty.call(TAB_VIEWS, type)) return null;
  return mountedTabView(type) ?? TAB_VIEWS[type as TabType];
}
