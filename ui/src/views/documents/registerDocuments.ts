// Wires the document and machine views into the frame: the upload and
// document tabs, the document's properties, the Documents, Knowledge and
// Search sections of the sidebar, and the start pane.
import { mountPropertyPanel, mountSectionPanel, mountTabView } from "../../foundation/shell/frame/frameSlots";
import { DocumentDetailsPanel } from "./document/DocumentDetailsPanel";
import { DocumentView } from "./document/DocumentView";
import { DocumentsSection } from "./sidebar/DocumentsSection";
import { KnowledgeSection } from "./sidebar/KnowledgeSection";
import { SearchSection } from "./sidebar/SearchSection";
import { StartPane } from "./start/StartPane";
import { UploadTab } from "./upload/UploadTab";
import "./documents.css";

export function registerDocuments(): void {
  mountTabView("welcome", StartPane);
  mountTabView("upload", UploadTab);
  mountTabView("kb-document", DocumentView);
  mountPropertyPanel("kb-document", DocumentDetailsPanel);
  mountSectionPanel("documents", DocumentsSection);
  mountSectionPanel("knowledge", KnowledgeSection);
  mountSectionPanel("search", SearchSection);
}
