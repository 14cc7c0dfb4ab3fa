// The Workflow page's texts that depend on the space and the profile.
import { isDefaultProfile, type ProfileRow, type ProfileScope } from "../../workflow/profile";

export const INTRO =
  "A workflow shapes the case: its sections, what Zelt records in them, and how the service report is laid out. Zelt's reasoning does not change.";

/** Who a shared profile applies to. */
export const whomOf = (teamSpace: boolean): string => (teamSpace ? "everyone in this team space" : "everyone in this space");

/** The scope words of a listed profile. */
export const scopeWords = (scope: ProfileScope, teamSpace: boolean): string =>
  scope === "user" ? "Only you" : teamSpace ? "Everyone in this team space" : "Everyone in this space";

export function usingNowText(current: ProfileRow, teamSpace: boolean): string {
  if (isDefaultProfile(current)) return "Using now: Zelt default.";
  const whom = current.scope === "user" ? "only you" : whomOf(teamSpace);
  return `Using now: "${current.name}" (${whom}).`;
}

export const usingText = (name: string): string => `Zelt is using "${name}" now.`;
export const turnedOffText = (scope: ProfileScope): string =>
  scope === "user" ? "Your personal workflow is off; the shared one applies." : "Back to Zelt default.";

export const savedText = (name: string, inUse: boolean): string =>
  inUse
    ? `Saved "${name}". Zelt is using it now.`
    : `Saved "${name}". It is not in use yet; press Use on it when you want Zelt to follow it.`;

export const deleteQuestion = (name: string): string => `Delete the workflow "${name}"?`;

export const BUILT_IN_DESCRIPTIONS: Readonly<Record<string, string>> = {
  findings: "Verified facts with their source. Zelt records these as it works.",
  evidence_grid: "Which findings support or refute which hypotheses, and how strongly. Zelt links them as it works.",
  hypotheses: "Ranked root-cause candidates with causal chains. Zelt maintains these.",
  diagnostic_steps: "The checklist you perform, ordered by information gain.",
  conclusion: "Root cause and resolution once the case is closed.",
};

export const LOCK_TOOLTIP = "Used by Zelt's reasoning: can be renamed and moved, not removed";

export const upperFirst = (text: string): string => text.charAt(0).toUpperCase() + text.slice(1);
