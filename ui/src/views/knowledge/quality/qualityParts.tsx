// What the quality page's sections share: the space they work in, the one
// red error line at the top of the page, and the query keys they read under.
import { createContext, useContext } from "react";

export interface QualityContext {
  space: string;
  userId: string;
  /** Shows a section's failure at the top of the page; null clears it. */
  report: (error: string | null) => void;
}

export const QualityScope = createContext<QualityContext>({ space: "", userId: "", report: () => {} });

export const useQuality = (): QualityContext => useContext(QualityScope);

export const qualityKeys = {
  all: ["knowledge-quality"] as const,
  questions: (space: string) => ["knowledge-quality", "questions", space] as const,
  history: (space: string) => ["knowledge-quality", "history", space] as const,
  misses: (space: string) => ["knowledge-quality", "misses", space] as const,
  calibration: (space: string) => ["knowledge-quality", "calibration", space] as const,
  conflicts: (space: string) => ["knowledge-quality", "conflicts", space] as const,
};

/** A list of checkable rows, its first 300 shown. */
export function TickList<T>({
  rows,
  ticked,
  onTick,
  keyOf,
  render,
}: {
  rows: readonly T[];
  ticked: ReadonlySet<string>;
  onTick: (key: string, on: boolean) => void;
  keyOf: (row: T) => string;
  render: (row: T) => React.ReactNode;
}) {
  return (
    <ul className="quality-ticks">
      {rows.map((row) => {
        const key = keyOf(row);
        return (
          <li key={key}>
            <label>
              <input type="checkbox" checked={ticked.has(key)} onChange={(e) => onTick(key, e.target.checked)} />
              <span>{render(row)}</span>
            </label>
          </li>
        );
      })}
    </ul>
  );
}
