// "Export PDF" and "Save a copy" in an HTML page's header; each waits while
// its export runs.
import { useState } from "react";

import { EXPORT_TEXTS as T } from "../exportTexts";
import { exportPagePdf, savePageCopy, type PageToExport } from "./exportPage";

export interface PageExportButtonsProps extends PageToExport {
  className?: string;
}

export function PageExportButtons({ className, path, text }: PageExportButtonsProps) {
  const [busy, setBusy] = useState<"pdf" | "copy" | null>(null);
  const run = async (which: "pdf" | "copy") => {
    setBusy(which);
    try {
      await (which === "pdf" ? exportPagePdf : savePageCopy)({ path, text });
    } finally {
      setBusy(null);
    }
  };
  const style = className ?? "button";
  return (
    <>
      <button className={style} disabled={busy !== null} onClick={() => void run("pdf")}>
        {busy === "pdf" ? T.exporting : T.exportPagePdf}
      </button>
      <button className={style} disabled={busy !== null} onClick={() => void run("copy")}>
        {busy === "copy" ? T.exporting : T.savePageCopy}
      </button>
    </>
  );
}
