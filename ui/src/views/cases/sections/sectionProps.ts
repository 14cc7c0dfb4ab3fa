// What every section of the case tab is drawn from.
import type { Investigation } from "../../../assistant/cases";
import type { WorkflowProfile } from "../../../workflow/profile";

export interface People {
  /** The current space is a team space. */
  team: boolean;
  me: string;
  /** The active members' names by user id (team spaces only). */
  names: ReadonlyMap<string, string> | undefined;
}

export interface SectionProps {
  c: Investigation;
  profile: WorkflowProfile;
  people: People;
}
