// A CSV file's first rows as a table, with a note when there are more.
import { useMemo } from "react";

import { csvPreview } from "./csvTable";
import { PAGE_TEXTS as T } from "./pageTexts";

export function CsvTable({ text }: { text: string }) {
  const csv = useMemo(() => csvPreview(text), [text]);
  return (
    <div className="page-csv">
      <div className="page-csv-scroll">
        <table>
          <thead>
            <tr>
              {csv.header.map((name, i) => (
                <th key={i}>{name}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {csv.rows.map((row, r) => (
              <tr key={r}>
                {row.map((value, c) => (
                  <td key={c}>{value}</td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {csv.dataRows > csv.rows.length && <p className="page-csv-note muted">{T.csvMore(csv.dataRows)}</p>}
    </div>
  );
}
