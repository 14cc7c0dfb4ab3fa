// Wires the case views into the frame: the Troubleshoot section's list and
// the "investigation" tab.
import { mountSectionPanel, mountTabView } from "../../foundation/shell/frame/frameSlots";
import { CaseList } from "./list/CaseList";
import { CaseTab } from "./tab/CaseTab";

export function registerCases(): void {
  mountSectionPanel("investigations", CaseList);
  mountTabView("investigation", CaseTab);
}
