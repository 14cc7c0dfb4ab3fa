// The reading of one document, from its file to knowledge: units and hash,
// the skim (or a cached one), its synthesis into a structure map and
// questions, the machine it belongs to (waiting for the user when that is
// unclear), the deep reads, and everything that connects the new knowledge.
import { bridgeDb, counted, inSpace } from "../../../foundation/data";
import { docReadUnits, fileHash } from "../../../foundation/native";
import { ensureEmbeddings } from "../../../foundation/shell/start/embeddingCatchup";
import { serializeByKey } from "../../../foundation/async/serializeByKey";
import { consolidateMachine } from "../../consolidation";
import { resolveDocumentLinks } from "../../links";
import { machineKeySlug, registeredMachines, resolveEquipmentIdentity } from "../../machines";
import { machineNameFromIdentity, updateSystemIndex } from "../../index";
import { attachUnfiledNodes, bootstrapSpine, classifyMachineClass, classSelection, fileNodesByModel, spineExists } from "../../spine";
import { resolveCanonicalKey } from "../../teaching/canonicalKey";
import { currentTaughtVersion } from "../../teaching/ledger";
import { textOf } from "../../text";
import { docKindOf, failureText } from "./docKind";
import { openQuestionsOfMachine, readDocument, updateDocument, type ReadDocument } from "./documentRows";
import { JobRecord } from "./jobRecord";
import { ambiguousKnownMachines, isShortNote, machineScopeQuestion, saveSkimStubs } from "./machineScopeQuestion";
import { failJob, finishedCoverage, ReadingCost, ReadRanges } from "./pipelineContext";
import { postReadingDigest } from "./readingDigest";
import { questionBudget } from "./readingState";
import { readDocumentSection, type EnrichmentCounts, noEnrichment } from "./readDocumentSection";
import { readImageDocument } from "./readImageDocument";
import { addContractGapQuestions, selfAnswerQuestions } from "./questionUpkeep";
import { isGapSection, mergeSkimSections, planDeepReadSections } from "./sectionPlan";
import { parseSkimCache, skimDocument, type MergedSkim } from "./skim";
import { synthesizeSkim } from "./synthesis";
import type { ClarifyQuestion, DocUnits, ExtractionResult, PipelineCallbacks, ResultQuestion, SkimSection, StructureMap } from "./types";
import { newId, nounFor } from "../../../foundation/data";

const WORKERS = 3;
const CONSOLIDATION_RUNS = 10;
const CONSOLIDATION_FULL_RUN = 35;
const MAX_FAILED_KEPT = 20;

export interface ExtractionRun extends PipelineCallbacks {
  documentId: string;
  filePath: string;
  fileName: string;
  orgId: string;
  userId: string | null;
  description?: string | null;
  resume?: boolean;
  knownEquipmentKey?: string | null;
}

const log = (message: string, e?: unknown) => console.warn(`[extractionV2] ${message}`, e ?? "");
const objectOr = (v: unknown): Record<string, unknown> => (v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {});
const texts = (v: unknown): string[] => (Array.isArray(v) ? v.map(textOf).filter((t) => t !== "") : []);

/** The skim another document with the same file left, or this one's own. */
async function skimCacheFor(orgId: string, documentId: string, hash: string): Promise<MergedSkim | null> {
  if (!hash) return null;
  const rows = await bridgeDb
    .selectFrom("kb_documents")
    .select(["id", "skim_cache"])
    .where((eb) => inSpace(eb, "org_id", orgId))
    .where("file_hash", "=", hash)
    .where("skim_cache", "is not", null)
    .limit(5)
    .execute();
  for (const r of rows.sort((a, b) => Number(b.id === documentId) - Number(a.id === documentId))) {
    const parsed = parseSkimCache(r.skim_cache);
    if (parsed) return parsed;
  }
  return null;
}

const resultQuestions = (questions: readonly ClarifyQuestion[]): ResultQuestion[] =>
  questions
    .filter((q) => textOf(q.question) !== "")
    .map((q) => ({ id: q.id || newId(), question: q.question, ...(q.options ? { options: q.options } : {}), ...(q.target_node_id ? { targetNodeId: q.target_node_id } : {}) }));

// One tree creation at a time per machine, so two readings never seed it twice.
async function ensureSpine(orgId: string, key: string, text: string): Promise<void> {
  await serializeByKey(`spine-bootstrap:${orgId}:${key}`, async () => {
    if (await spineExists(orgId, key)) return;
    await bootstrapSpine({ orgId, equipmentKey: key, selection: classSelection(classifyMachineClass(text)) });
  });
}

function enrichmentStep(e: EnrichmentCounts): string | null {
  if (e.fieldsFilled === 0 && e.linksAdded === 0 && e.evidenceNotes === 0) return null;
  let text = `Enriched existing knowledge: ${counted(e.fieldsFilled, "field")} filled, ${counted(e.linksAdded, "link")}`;
  if (e.conflicts > 0) text += `, ${counted(e.conflicts, "conflict")} flagged`;
  const contradicted = e.statements.filter((s) => s.verdict === "contradicts").length;
  if (contradicted > 0)
    text += `; ${counted(contradicted, "expert statement")} ${contradicted === 1 ? "is" : "are"} contradicted, for you to decide in Settings, Knowledge quality`;
  return text;
}

export async function runExtractionPipelineV2(run: ExtractionRun): Promise<ExtractionResult> {
  const { documentId, orgId } = run;
  const cost = new ReadingCost();
  const job = await JobRecord.start(orgId, documentId, run.userId, run.onProgress);
  try {
    // 1. The file as units, and its hash.
    await job.step("Reading document locally", 3);
    const [units, hash] = (await Promise.all([docReadUnits(run.filePath), fileHash(run.filePath)])) as [DocUnits, { sha256?: string }];
    const docKind = docKindOf(units);
    const pageCount = units.total_units || units.units.length;
    const cached = await skimCacheFor(orgId, documentId, hash?.sha256 ?? "");
    await updateDocument(documentId, { file_hash: hash?.sha256 ?? null, page_count: pageCount, doc_kind: docKind, status: "extracting" });
    const stored = (await readDocument(documentId)) as ReadDocument;

    // 2. A picture is read in one piece.
    if (docKind === "screenshot") return await readImageDocument({ run, job, cost, units });

    // 3–4. The skim.
    let skimModel = "";
    let skim: MergedSkim;
    if (cached) {
      await job.step("Using the cached structure read", 50);
      skim = cached;
    } else {
      skim = await skimDocument({
        documentId,
        filePath: run.filePath,
        isPdf: units.doc_format === "pdf",
        docKind,
        pageCount,
        unitKind: units.unit_kind || "page",
        units: units.units,
        onStep: (t, p) => job.step(t, p),
        onCost: cost.add,
        onModel: (m) => (skimModel = m),
      });
      await updateDocument(documentId, { skim_cache: skim });
    }

    // 5–6. The synthesis.
    await job.step("Summarizing what I learned", 55);
    const synthesis = await synthesizeSkim({ orgId, documentId, docKind, pageCount, skim, description: run.description ?? null });
    cost.add(synthesis.usage.cost_usd);
    skimModel = synthesis.usage.model || skimModel;
    const synth = synthesis.result;
    const placement = objectOr(synth.placement);
    const identity = objectOr(synth.identity);
    const skimSummary = textOf(synth.skim_summary);

    // 7. The structure map and its questions.
    await job.step("Saving structure map", 60);
    const kept = run.resume && stored.structureMap && Array.isArray(stored.structureMap.clarify_questions) ? stored.structureMap : null;
    let machineKey = textOf(placement.machine_key) || textOf(synth.equipment_key);
    let ambiguous = texts(placement.ambiguous_machines);
    if (kept?.scope?.machine_key) {
      machineKey = kept.scope.machine_key;
      ambiguous = [];
    }
    const machines = await registeredMachines(orgId);
    const torn = ambiguousKnownMachines(ambiguous, machines);
    const askScope = !run.resume && !run.knownEquipmentKey && torn.length > 1;
    let questions: ClarifyQuestion[];
    if (kept) questions = kept.clarify_questions ?? [];
    else {
      const budget = Math.max(0, questionBudget(pageCount) - (await openQuestionsOfMachine(orgId, run.knownEquipmentKey || machineKey).catch(() => 0)));
      const asked = (Array.isArray(synth.clarify_questions) ? synth.clarify_questions : []).map(objectOr).filter((q) => textOf(q.question) !== "");
      questions = [
        ...(askScope ? [machineScopeQuestion(torn)] : []),
        ...asked.slice(0, budget).map((q) => ({ id: newId(), question: textOf(q.question), ...(texts(q.options).length > 0 ? { options: texts(q.options) } : {}) })),
      ];
    }
    const map: StructureMap = kept ?? {
      sections: mergeSkimSections(skim.sections),
      identity,
      ...(run.description ? { user_context: run.description } : {}),
      clarify_questions: questions,
      notable: skim.notable,
      scope: {
        machine_key: machineKey || null,
        ...(ambiguous.length > 0 ? { ambiguous } : {}),
        nature: textOf(placement.nature) || null,
        topics: textOf(placement.topics) || null,
        anchor_node_ids: texts(placement.anchor_node_ids).slice(0, 15),
      },
      proposed_equipment_key: machineKeySlug(textOf(synth.equipment_key) || machineKey),
    };
    const keepsState = stored.extractionState === "partial" || stored.extractionState === "deep";
    await updateDocument(documentId, {
      structure_map: map,
      skim_summary: skimSummary,
      skim_model: skimModel || null,
      ...(keepsState ? {} : { extraction_state: "skimmed" }),
    });
    run.onEarly?.({ skimSummary, clarifyQuestions: resultQuestions(questions) });

    // 8. Torn between known machines: wait for the user.
    const stubs = (Array.isArray(synth.entity_stubs) ? synth.entity_stubs : []).map(objectOr);
    if (askScope) {
      if (!isShortNote(map.scope?.nature, pageCount)) await saveSkimStubs(orgId, documentId, stubs, units.units.length);
      await job.step("Waiting for you: which machine is this about?", 60);
      await job.wait();
      return {
        jobId: job.id, nodesExtracted: 0, linksConnected: 0, docKind, equipmentKey: null, possibleDuplicateOf: null, skimSummary,
        clarifyQuestions: resultQuestions(questions), deepReadSections: [], totalCostUsd: cost.total, durationMs: cost.elapsed(),
      };
    }

    // 9. The machine, and its anatomy tree.
    let equipmentKey: string | null = run.knownEquipmentKey || null;
    let possibleDuplicateOf: ExtractionResult["possibleDuplicateOf"] = null;
    const settleIdentity = async () => {
      if (!equipmentKey) {
        const resolved = await resolveEquipmentIdentity({ orgId, proposedKey: machineKey, displayName: machineNameFromIdentity(identity, machineKey) || machineKey });
        equipmentKey = resolved.equipmentKey;
        possibleDuplicateOf = resolved.possibleDuplicateOf;
      }
      await updateDocument(documentId, { equipment_key: equipmentKey });
      await ensureSpine(orgId, equipmentKey, [skimSummary, machineNameFromIdentity(identity, equipmentKey), equipmentKey].join(" "));
    };
    try {
      await settleIdentity();
    } catch (e) {
      log("early identity failed; retrying at the index merge", e);
    }

    // 10. The deep reads, three sections at a time.
    const ranges = new ReadRanges(documentId, pageCount, run.resume ? stored.deepReadRanges : []);
    const sections: SkimSection[] = map.sections;
    const plan = planDeepReadSections(sections, pageCount, ranges.ranges);
    const topics = [map.scope?.topics, map.scope?.nature].filter((t): t is string => !!t);
    const scopeLine = [`This document: ${topics.join(", ")}`.trim(), run.description ? `The engineer described it: ${run.description}` : ""].filter((t) => t !== "").join(" ");
    const teachingKey = equipmentKey ? await resolveCanonicalKey(orgId, equipmentKey).catch(() => equipmentKey) : null;
    const taughtVersion = teachingKey ? await currentTaughtVersion(orgId, teachingKey).catch(() => 0) : 0;
    const failed: { title: string; reason: string }[] = [];
    const readTitles: string[] = [];
    const enrichment = noEnrichment();
    let nodesAdded = 0;
    let done = 0;
    let next = 0;
    const worker = async () => {
      while (next < plan.length) {
        const section = plan[next++];
        try {
          const r = await readDocumentSection({
            section, units: units.units, docKind, filePath: run.filePath, identity, documentId, orgId, sendDocumentId: true,
            taughtVersion, teachingKey, scopeLine, onCost: cost.add,
            onBatch: async (first, last) => {
              // Merged and gap sections may overlap, so the count stops at the page count.
              done = Math.min(pageCount, done + (last - first + 1));
              void ranges.add(first, last);
              await job.step(`Reading in depth: ${done}/${pageCount} ${nounFor(pageCount, "page")}`, 62 + Math.round((done / Math.max(1, pageCount)) * 28));
            },
          });
          nodesAdded += r.nodesAdded;
          for (const k of ["fieldsFilled", "linksAdded", "evidenceNotes", "conflicts"] as const) enrichment[k] += r.enrichment[k];
          enrichment.statements.push(...r.enrichment.statements);
          readTitles.push(section.title);
        } catch (e) {
          const reason = failureText(e);
          failed.push({ title: section.title, reason });
          await job.step(
            `Could not save: ${counted(failed.length, "section")} so far, last "${section.title.slice(0, 60)}" (${reason.slice(0, 140)})`,
            62 + Math.round((done / Math.max(1, pageCount)) * 28),
          );
        }
      }
    };
    await Promise.all(Array.from({ length: Math.min(WORKERS, plan.length) }, worker));
    await ranges.settled();

    // 11. What the reads did to existing knowledge; nothing saved at all fails the job.
    const enriched = enrichmentStep(enrichment);
    if (enriched) await job.step(enriched, 91);
    if (nodesAdded === 0 && failed.length > 0 && failed.length >= readTitles.length) {
      const first = failed[0];
      throw new Error(`Nothing could be saved from ${counted(failed.length, "section")} (first: "${first.title}": ${first.reason})`);
    }

    // 12. Links, the System Index, the digest.
    await job.step("Connecting knowledge", 91);
    let linksConnected = 0;
    try {
      const r = await resolveDocumentLinks(documentId, orgId);
      linksConnected = r.resolvedPending + r.mentionLinks;
    } catch (e) {
      log("link resolution failed", e);
    }
    await job.step("Updating the System Index", 93);
    if (!equipmentKey) await settleIdentity().catch((e) => log("identity still unresolved", e));
    if (!equipmentKey) log("no machine for this document; the index update is skipped");
    else {
      try {
        cost.add(
          await updateSystemIndex({
            orgId, equipmentKey, documentId, docName: run.fileName, pageCount, sections: map.sections,
            synth: { identity, skim_summary: skimSummary, entity_stubs: stubs.map((s) => ({ name: textOf(s.name), entity_type: textOf(s.entity_type), description: textOf(s.description) })) },
          }),
        );
      } catch (e) {
        log("index update failed", e);
        await job.step("System Index update failed; it will retry on the next ingest", 93);
      }
      await postReadingDigest({ orgId, equipmentKey, documentId, fileName: run.fileName, nodesAdded, sections: readTitles, skimSummary });
    }

    // 13. Filing, embeddings, consolidation, question upkeep: each may fail alone.
    const key: string | null = equipmentKey;
    const soft = async (what: string, work: () => Promise<unknown>) => {
      try {
        await work();
      } catch (e) {
        log(`${what} failed`, e);
      }
    };
    if (key && (await spineExists(orgId, key).catch(() => false))) {
      await job.step("Filing into the machine model", 96);
      await soft("filing by rule", () => attachUnfiledNodes(orgId, key));
    }
    await job.step("Indexing for search", 96);
    await soft("embeddings", () => ensureEmbeddings({ maxBatches: 50 }));
    if (key) {
      await job.step("Consolidating knowledge", 98);
      await soft("consolidation", async () => {
        for (let i = 0; i < CONSOLIDATION_RUNS; i++) {
          const stats = await consolidateMachine({ orgId, equipmentKey: key, documentId, onStep: (s) => void job.step(`Consolidating: ${s}`, 98).catch(() => undefined), onCost: cost.add });
          if (stats.modelCalls < CONSOLIDATION_FULL_RUN) break;
        }
      });
      await job.step("Filing into the machine model", 99);
      await soft("filing by model", () => fileNodesByModel({ orgId, equipmentKey: key, documentId, onCost: cost.add }));
      await soft("self-answering questions", () => selfAnswerQuestions(documentId));
      await soft("contract questions", () => addContractGapQuestions(documentId, orgId, key, pageCount));
    }

    // 14. Done.
    await updateDocument(documentId, { status: "active" });
    await job.step("Done", 100);
    await job.complete(nodesAdded, {
      total_usd: cost.total,
      duration_ms: cost.elapsed(),
      links_connected: linksConnected,
      ...(failed.length > 0 ? { failed_sections: failed.slice(0, MAX_FAILED_KEPT) } : {}),
    });
    finishedCoverage();
    const final = await readDocument(documentId);
    const storedQuestions = final?.structureMap?.clarify_questions ?? [];
    return {
      jobId: job.id,
      nodesExtracted: nodesAdded,
      linksConnected,
      docKind,
      equipmentKey,
      possibleDuplicateOf,
      skimSummary,
      clarifyQuestions: resultQuestions(storedQuestions.length > 0 ? storedQuestions : questions),
      deepReadSections: readTitles.filter((t) => !isGapSection(t)),
      totalCostUsd: cost.total,
      durationMs: cost.elapsed(),
    };
  } catch (failure) {
    return failJob(job, documentId, failure);
  }
}
