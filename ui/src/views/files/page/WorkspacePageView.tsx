// The view of a workspace file that is not a note.
import type { TabViewProps } from "../../../foundation/shell/frame/tabViews";

export function WorkspacePageView({ tab }: TabViewProps) {
  return <div className="pending-view"><h2>{tab.title}</h2></div>;
}
