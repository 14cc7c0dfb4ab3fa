// What every phase of one consolidation run shares: the machine, its scope
// and slot paths, the stats, and the budget of model calls.
import type { ReadingAnswer } from "../reading/calls";
import type { ConsolidationStats } from "./consolidationJob";

export const MAX_MODEL_CALLS = 40;

export interface RunContext {
  orgId: string;
  equipmentKey: string;
  scope: ReadonlySet<string> | null;
  slotPaths: ReadonlyMap<string, string>;
  stats: ConsolidationStats;
  budget: ModelBudget;
}

export class ModelBudget {
  constructor(
    private readonly stats: ConsolidationStats,
    private readonly onCost?: (amount: number) => void,
  ) {}

  /** Whether another model call may be made. */
  get left(): boolean {
    return this.stats.modelCalls < MAX_MODEL_CALLS;
  }

  /** Makes the call, counting it and its cost. */
  async call(make: () => Promise<ReadingAnswer>): Promise<ReadingAnswer> {
    this.stats.modelCalls++;
    const answer = await make();
    const cost = answer.usage.cost_usd || 0;
    this.stats.costUsd += cost;
    this.onCost?.(cost);
    return answer;
  }
}
