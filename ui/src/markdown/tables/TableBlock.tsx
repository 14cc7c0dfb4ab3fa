// A table of rendered text with its copy button: tab-separated text, or a
// Markdown table with Shift held.
import { useEffect, useRef, useState, type MouseEvent, type ReactNode } from "react";

import { asMarkdown, asTsv, readTable } from "./tableText";

export const COPY_TIP = "Copy table as TSV (Excel-paste); Shift-click for markdown";
const COPIED_FOR_MS = 1500;

export function TableBlock({ children }: { children: ReactNode }) {
  const table = useRef<HTMLTableElement>(null);
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const copy = async (e: MouseEvent) => {
    const asMarkdownTable = e.shiftKey;
    if (!table.current) return;
    try {
      const rows = readTable(table.current);
      await navigator.clipboard.writeText(asMarkdownTable ? asMarkdown(rows) : asTsv(rows));
      setCopied(true);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopied(false), COPIED_FOR_MS);
    } catch (error) {
      console.warn("[MarkdownContent] table copy failed:", error);
    }
  };

  return (
    <div className="md-table">
      <button type="button" className="md-table-copy" title={COPY_TIP} aria-label={COPY_TIP} onClick={copy}>
        {copied ? <CheckMark /> : <CopyMark />}
      </button>
      <div className="md-table-scroll">
        <table ref={table}>{children}</table>
      </div>
    </div>
  );
}

const CopyMark = () => (
  <svg viewBox="0 0 16 16" width="13" height="13" aria-hidden="true" fill="none" stroke="currentColor" strokeWidth="1.4">
    <rect x="5" y="5" width="8.5" height="8.5" rx="1.5" />
    <path d="M3 10.5V3.5A1 1 0 0 1 4 2.5h6.5" />
  </svg>
);

const CheckMark = () => (
  <svg viewBox="0 0 16 16" width="13" height="13" role="img" aria-label="Copied" fill="none" stroke="currentColor" strokeWidth="1.8">
    <path d="M3 8.5l3.2 3L13 4.5" />
  </svg>
);
