// map_mechanisms: the case's candidate mechanisms from first principles,
// across distinct classes, each with what must be known about it. Broad
// retrieval waits for this map, so that search results do not define it.
import { collapse, cut } from "../../../knowledge/text";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { activateCase } from "../binding/gateCase";
import { clearFrame } from "../binding/troubleshootingHooks";
import { caseState } from "../model/caseState";
import { isMechanismClass, MECHANISM_CLASSES, type Mechanism } from "../model/caseTypes";
import { setMechanismMap } from "../records/mechanismMap";
import { caseChanged, isPlainObject, jsonArgument, onBoundCase, reread, withModeNote } from "./caseTool";

const NAME = "map_mechanisms";
export const MAX_MECHANISMS = 12;
export const DESCRIPTION_LIMIT = 300;
export const MAX_KNOWLEDGE_NEEDS = 6;
export const KNOWLEDGE_NEED_LIMIT = 200;
const CLASSES_WANTED = 3;

export const MAP_FROZEN = "This case is concluded; its mechanism map is frozen for scoring. Open a new case for new work.";
const NEEDS_NOTE =
  "Answer the knowledge needs with TARGETED lookups now; anything unanswered becomes an explicit assumption on the hypotheses that depend on it.";
const UNLOCKED_NOTE = "Broad retrieval is now unlocked for this case.";

const classes = (n: number) => (n === 1 ? "mechanism class" : "mechanism classes");

function readMechanisms(sent: unknown): Mechanism[] | string {
  const parsed = jsonArgument(sent);
  if (!parsed.ok) return "mechanisms_json is not valid JSON";
  if (!Array.isArray(parsed.value) || parsed.value.length === 0) return "Provide a non-empty JSON array of mechanisms";
  const mechanisms: Mechanism[] = [];
  for (const item of parsed.value) {
    const description = isPlainObject(item) && typeof item.description === "string" ? collapse(item.description) : "";
    if (!isPlainObject(item) || description === "" || !isMechanismClass(item.mechanism_class))
      return `Every mechanism needs a description and a mechanism_class from: ${MECHANISM_CLASSES.join(", ")}`;
    const needs = Array.isArray(item.knowledge_needs)
      ? item.knowledge_needs.flatMap((n) => (typeof n === "string" && n.trim() !== "" ? [cut(collapse(n), KNOWLEDGE_NEED_LIMIT)] : []))
      : [];
    mechanisms.push({
      mechanism_class: item.mechanism_class,
      description: cut(description, DESCRIPTION_LIMIT),
      knowledge_needs: needs.slice(0, MAX_KNOWLEDGE_NEEDS),
    });
  }
  return mechanisms.slice(0, MAX_MECHANISMS);
}

export function mapMechanisms(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  return onBoundCase(NAME, ctx, async (c) => {
    if (c.status !== "active") return toolFailure(NAME, MAP_FROZEN);
    const mechanisms = readMechanisms(args.mechanisms_json);
    if (typeof mechanisms === "string") return toolFailure(NAME, mechanisms);

    await setMechanismMap(c.id, mechanisms);
    activateCase(ctx, c.id);
    caseChanged();
    const modeNote = await clearFrame(ctx);

    const covered = [...new Set(mechanisms.map((m) => m.mechanism_class))];
    const unexplored = MECHANISM_CLASSES.filter((k) => !covered.includes(k));
    const needs = mechanisms.reduce((n, m) => n + m.knowledge_needs.length, 0);
    const data: Record<string, unknown> = { mapped: true, classes_covered: covered };
    if (covered.length < CLASSES_WANTED)
      data.warning = `Only ${covered.length} ${classes(covered.length)} mapped. Unexplored: ${unexplored.join(", ")}. Broaden unless the problem provably lives here.`;
    data.knowledge_needs_total = needs;
    data.note = needs > 0 ? NEEDS_NOTE : UNLOCKED_NOTE;
    return toolSuccess(NAME, { ...withModeNote(data, modeNote), case_state: caseState(await reread(c.id)) });
  });
}
