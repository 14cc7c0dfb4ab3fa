// Wires workflow profiles into the window: the shell's workflow step of
// entering a space gets its body, and Settings gets its Workflow page.
import { installProfileLoading } from "../../workflow/currentProfile";
import { setSettingsPageView } from "../settings/settingsPages";
import { WorkflowSettings } from "./WorkflowSettings";

export function registerWorkflow(): void {
  installProfileLoading();
  setSettingsPageView("workflow", WorkflowSettings);
}
