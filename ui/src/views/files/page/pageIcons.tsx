// The marks of the page view's kinds, drawn with the frame's icon.
import type { ReactNode } from "react";

import { Icon } from "../../../foundation/shell/frame/frameIcons";
import type { PageKind } from "./pageKind";

const sheet = <path d="M9.5 2H4.5A1.5 1.5 0 0 0 3 3.5v9A1.5 1.5 0 0 0 4.5 14h7a1.5 1.5 0 0 0 1.5-1.5V5.5zM9.5 2v3.5H13" />;

const MARKS: Readonly<Record<PageKind, ReactNode>> = {
  image: (
    <>
      <rect x="2.5" y="3" width="11" height="10" rx="1.5" />
      <circle cx="6" cy="6.5" r="1.2" />
      <path d="M3 12l3.5-3.5 2.5 2.5 1.5-1.5 2.5 2.5" />
    </>
  ),
  pdf: (
    <>
      {sheet}
      <path d="M5.5 9h5M5.5 11h3.5" />
    </>
  ),
  html: (
    <>
      {sheet}
      <path d="M6.5 8.5L5 10l1.5 1.5M9.5 8.5L11 10l-1.5 1.5" />
    </>
  ),
  csv: (
    <>
      <rect x="2.5" y="3" width="11" height="10" rx="1.5" />
      <path d="M2.5 6.5h11M2.5 9.75h11M6.5 3v10" />
    </>
  ),
  text: (
    <>
      {sheet}
      <path d="M5.5 8h5M5.5 10h5M5.5 12h3" />
    </>
  ),
  spreadsheet: (
    <>
      {sheet}
      <path d="M5 8.5h6M5 11h6M8 7.5v5" />
    </>
  ),
  presentation: (
    <>
      <rect x="2" y="3" width="12" height="8" rx="1.2" />
      <path d="M8 11v2.5M5.5 13.5h5" />
    </>
  ),
  document: (
    <>
      {sheet}
      <path d="M5.5 8h5M5.5 10h5M5.5 12h5" />
    </>
  ),
  other: sheet,
};

export function PageKindIcon({ kind, size = 15 }: { kind: PageKind; size?: number }) {
  return <Icon size={size}>{MARKS[kind]}</Icon>;
}
