// A file the window cannot show: what it is, and the way to the system's application.
import { fileSize } from "../../knowledge/properties/propertiesTexts";
import { PageKindIcon } from "./pageIcons";
import type { PageKind } from "./pageKind";
import { PAGE_TEXTS as T } from "./pageTexts";

export function OtherFile(props: { kind: PageKind; name: string; size: number; mimeType: string; onOpen: () => void }) {
  return (
    <div className="page-other">
      <div className="page-other-icon">
        <PageKindIcon kind={props.kind} size={56} />
      </div>
      <p className="page-other-name">{props.name}</p>
      <p className="page-other-facts muted">
        {fileSize(props.size)} {T.mediaType(props.mimeType)}
      </p>
      <button className="page-button primary" onClick={props.onOpen}>
        {T.openInSystem}
      </button>
    </div>
  );
}
