// The window's content: the query cache, the start gate with the frame, the
// settings window, quick ask, and the toasts.
import { QueryClientProvider } from "@tanstack/react-query";
import { Toaster } from "sonner";

import { registerCaseTools } from "./assistant/cases";
import { registerChatTurns } from "./assistant/chat";
import { registerReadingTools } from "./assistant/reading";
import { registerRetrievalTools } from "./assistant/retrieval/registerRetrievalTools";
import { registerKnowledgeTools } from "./assistant/tools/knowledge";
import { registerWritingTools } from "./assistant/writing";
import { queryClient } from "./foundation/data";
import { AppGate } from "./foundation/shell/start/AppGate";
import { afterStartPage } from "./foundation/shell/start/startMarks";
import { registerConsolidationResume } from "./knowledge/consolidation";
import { loadMathRenderer } from "./markdown/maths/mathRenderer";
import { registerIndexUpkeep } from "./knowledge/index";
import { registerReading } from "./knowledge/reading/pipeline";
import { registerTeaching } from "./knowledge/teaching";
import { registerCases } from "./views/cases";
import { registerChat } from "./views/chat";
import { registerDocuments } from "./views/documents";
import { registerFileViews } from "./views/files";
import { registerGraph } from "./views/graph/registerGraph";
import { registerKnowledgeViews } from "./views/knowledge";
import { QuickAsk } from "./views/quickAsk/QuickAsk";
import { SettingsWindow } from "./views/settings/SettingsWindow";
import { registerUpdateCheck } from "./views/settings/updates/registerUpdateCheck";
import { registerInvitations } from "./views/invitations";
import { registerSpaces } from "./views/spaces";
import { registerSync } from "./views/sync/registerSync";
import { registerWorkflow } from "./views/workflow/registerWorkflow";
import { registerWorkspace } from "./views/workspace";

registerUpdateCheck();
registerConsolidationResume();
// Interrupted readings are marked before the index upkeep reads them.
registerReading();
registerIndexUpkeep();
registerTeaching();
registerWorkflow();
registerSync();
registerGraph();
registerDocuments();
registerKnowledgeViews();
registerCaseTools();
registerCases();
registerWorkspace();
registerFileViews();
registerRetrievalTools();
registerKnowledgeTools();
registerReadingTools();
registerChatTurns();
registerWritingTools();
registerSpaces();
registerInvitations();
registerChat();
// KaTeX stays out of the start, but is in right after it, before a formula can be opened.
afterStartPage(() => void loadMathRenderer().catch(() => {}));

const TOAST_STYLE = {
  background: "var(--popover)",
  border: "1px solid var(--border)",
  color: "var(--popover-foreground)",
  fontSize: "12px",
};

export function App() {
  return (
    <QueryClientProvider client={queryClient}>
      <AppGate />
      <SettingsWindow />
      <QuickAsk />
      <Toaster position="bottom-right" toastOptions={{ style: TOAST_STYLE }} />
    </QueryClientProvider>
  );
}
