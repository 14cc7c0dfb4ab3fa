// Wires the document and machine views into the frame: the upload and
// document tabs, the document's properties, the Documents, Knowledge and
// Search sections of the sidebar, and the start pane. The document view is
// fetched when a document first opens (the start page does not draw it).
import { createElement } from "react";

import { lazyTabView } from "../../foundation/shell/frame/lazyTabView";
import { mountPropertyPanel, mountSectionPanel, mountTabView } from "../../foundation/shell/frame/frameSlots";
import { DocumentDetailsPanel } from "./document/DocumentDetailsPanel";
import { DocumentLoading } from "./document/DocumentLoading";
import { DocumentsSection } from "./sidebar/DocumentsSection";
import { KnowledgeSection } from "./sidebar/KnowledgeSection";
import { SearchSection } from "./sidebar/SearchSection";
import { StartPane } from "./start/StartPane";
import { UploadTab } from "./upload/UploadTab";
import "./documents.css";

const documentView = lazyTabView(async () => (await import("./document/DocumentView")).DocumentView, createElement(DocumentLoading));

export function registerDocuments(): void {
  mountTabView("welcome", StartPane);
  mountTabView("upload", UploadTab);
  mountTabView("kb-document", documentView);
  mountPropertyPanel("kb-document", DocumentDetailsPanel);
  mountSectionPanel("documents", DocumentsSection);
  mountSectionPanel("knowledge", KnowledgeSection);
  mountSectionPanel("search", SearchSection);
}
