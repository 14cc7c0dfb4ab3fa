// The skim finished by the stronger model: what the space knows already goes
// with the merged windows, and a synthesis too large for one call is asked
// once more with less.
import { bridgeDb, inSpace } from "../../../foundation/data";
import { registeredMachines } from "../../machines";
import { buildCoverageMap } from "../../spine";
import { listTeachingEvents } from "../../teaching/ledger";
import { listSystemIndexes } from "../../index";
import { cut } from "../../text";
import { callSkimSynthesis, type ReadingAnswer } from "../calls";
import { isTooLarge } from "./docKind";
import { findAnchors } from "./findAnchors";
import { mergeSkimSections } from "./sectionPlan";
import type { MergedSkim } from "./skim";

const KNOWN_CAP = 30;
const KNOWN_CHARS = 160;

async function alreadyKnown(orgId: string, machineKeys: readonly string[]): Promise<string[]> {
  const out: string[] = [];
  const add = (t: string) => {
    const text = cut(t.trim(), KNOWN_CHARS);
    if (text !== "" && !out.includes(text) && out.length < KNOWN_CAP) out.push(text);
  };
  for (const key of machineKeys) {
    if (out.length >= KNOWN_CAP) break;
    for (const e of await listTeachingEvents(orgId, key, 15)) add(String(e.payload.question ?? e.payload.note ?? ""));
  }
  const verified = await bridgeDb
    .selectFrom("kb_nodes")
    .select("title")
    .where((eb) => inSpace(eb, "org_id", orgId))
    .where("verified_by_user", "=", true)
    .orderBy("updated_at", "desc")
    .limit(15)
    .execute();
  for (const v of verified) add(v.title ?? "");
  return out;
}

async function knowledgePicture(orgId: string, skim: MergedSkim): Promise<Record<string, unknown> | null> {
  try {
    const coverage = cut(await buildCoverageMap(orgId), 4000);
    const roots = (await listSystemIndexes(orgId)).slice(0, 4);
    const anchors = await findAnchors({ orgId, texts: [...skim.sections.slice(0, 20).map((s) => s.title), ...skim.notable.slice(0, 10)], limit: 15 });
    return {
      coverage,
      index_summaries: roots.map((r) => ({ machine: r.display_name || r.equipment_key, summary: cut(r.content_md ?? "", 300) })),
      existing_nodes: anchors.map((a) => ({ id: a.id, title: a.title, node_type: a.node_type })),
    };
  } catch {
    return null;
  }
}

const comparable = (name: string) => name.toLowerCase().replace(/[^\p{L}\p{N}]/gu, "");

export interface SynthesisRun {
  orgId: string;
  documentId: string;
  docKind: string;
  pageCount: number;
  skim: MergedSkim;
  description: string | null;
}

export async function synthesizeSkim(run: SynthesisRun): Promise<ReadingAnswer> {
  const machines = await registeredMachines(run.orgId);
  const known = await alreadyKnown(run.orgId, machines.map((m) => m.equipmentKey)).catch(() => []);
  const picture = await knowledgePicture(run.orgId, run.skim);
  const seen = new Set<string>();
  const stubs = run.skim.stubs.filter((s) => {
    const c = comparable(s.name);
    if (seen.has(c)) return false;
    seen.add(c);
    return true;
  });
  const payload = (notables: number, candidates: number, stubCount: number, withPicture: boolean): Record<string, unknown> => ({
    doc_kind: run.docKind,
    page_count: run.pageCount,
    identity_guesses: run.skim.identity_guesses,
    sections: mergeSkimSections(run.skim.sections),
    notable: run.skim.notable.slice(0, notables),
    question_candidates: run.skim.question_candidates.slice(0, candidates),
    stubs: stubs.slice(0, stubCount),
    known_equipment: machines.map((m) => ({ key: m.equipmentKey, display_name: m.displayName, aliases: m.aliases })),
    already_known: known,
    user_context: run.description ?? null,
    ...(withPicture && picture ? { knowledge_picture: picture } : {}),
  });
  try {
    return await callSkimSynthesis(payload(40, 15, 100, true), run.documentId);
  } catch (failure) {
    if (!isTooLarge(failure)) throw failure;
    return callSkimSynthesis(payload(20, 8, 40, false), run.documentId);
  }
}
