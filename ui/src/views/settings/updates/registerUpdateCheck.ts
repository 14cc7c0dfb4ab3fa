// Puts the update check into the start-up's step 4, once per window.
import { updateChecks } from "../../../foundation/shell/start/startHooks";
import { scheduleUpdateCheck } from "./updates";

let registered = false;

export function registerUpdateCheck(): void {
  if (registered) return;
  registered = true;
  updateChecks.add(scheduleUpdateCheck);
}
