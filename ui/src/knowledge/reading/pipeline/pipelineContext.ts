// What every kind of reading job shares: its row, its running cost, and the
// range writes that must not interleave.
import { invalidateCoverageCache } from "../../spine";
import { JobRecord } from "./jobRecord";
import { readingStateOf } from "./readingState";
import { updateDocument } from "./documentRows";

export class ReadingCost {
  total = 0;
  readonly started = Date.now();
  add = (usd: number | undefined): void => {
    if (typeof usd === "number" && Number.isFinite(usd)) this.total += usd;
  };
  elapsed = (): number => Date.now() - this.started;
}

/** The read ranges of a document, each new range written after the one before. */
export class ReadRanges {
  private chain: Promise<void> = Promise.resolve();
  readonly ranges: [number, number][];

  constructor(
    private readonly documentId: string,
    private readonly pageCount: number,
    stored: readonly unknown[] = [],
    private readonly logPrefix = "[extractionV2]",
  ) {
    this.ranges = stored.filter((r): r is [number, number] => Array.isArray(r) && r.length >= 2).map((r) => [Number(r[0]), Number(r[1])]);
  }

  add(first: number, last: number): Promise<void> {
    this.ranges.push([first, last]);
    const ranges = this.ranges.map((r) => [...r]);
    const state = readingStateOf(ranges, this.pageCount);
    this.chain = this.chain
      .then(() => updateDocument(this.documentId, { deep_read_ranges: ranges, extraction_state: state === "none" ? "partial" : state }))
      .catch((e) => console.warn(`${this.logPrefix} read ranges not saved`, e));
    return this.chain;
  }

  settled(): Promise<void> {
    return this.chain;
  }
}

export async function failJob(job: JobRecord, documentId: string, failure: unknown): Promise<never> {
  const message = failure instanceof Error ? failure.message : String(failure);
  await job.fail(message).catch(() => undefined);
  await updateDocument(documentId, { status: "failed" }).catch(() => undefined);
  throw failure instanceof Error ? failure : new Error(message);
}

export function finishedCoverage(): void {
  invalidateCoverageCache();
}
