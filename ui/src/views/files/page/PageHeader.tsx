// The page view's header: the kind's mark, the path and the size, then the
// view's actions at the right.
import type { ReactNode } from "react";

import { fileSize } from "../../knowledge/properties/propertiesTexts";
import { PageKindIcon } from "./pageIcons";
import type { PageKind } from "./pageKind";

export function PageHeader({ kind, path, size, children }: { kind: PageKind; path: string; size: number | null; children: ReactNode }) {
  return (
    <header className="page-header">
      <span className="page-header-icon">
        <PageKindIcon kind={kind} />
      </span>
      <span className="page-header-path" title={path}>
        {path}
      </span>
      {size !== null && <span className="page-header-size">{fileSize(size)}</span>}
      <span className="page-header-actions">{children}</span>
    </header>
  );
}
