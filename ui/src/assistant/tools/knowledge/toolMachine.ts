// The machine a knowledge tool acts on, found as findMachine finds it; its
// refusal is the tool's answer, as it is or after the argument it concerns.
import { errorText } from "../../../foundation/native";
import { findMachine, type FoundMachine } from "../../../knowledge/machines";

export type MachineLookup = { ok: true; machine: FoundMachine } | { ok: false; refusal: string };

export async function toolMachine(
  orgId: string,
  given: string | null | undefined,
  contextKey: string | null | undefined,
  argument = "equipment_key",
  prefix = "",
): Promise<MachineLookup> {
  try {
    return { ok: true, machine: await findMachine(orgId, given || null, contextKey ?? null, argument) };
  } catch (e) {
    return { ok: false, refusal: `${prefix}${errorText(e)}` };
  }
}
