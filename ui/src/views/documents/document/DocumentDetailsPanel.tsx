// The properties of the document in the active tab: the file, its machine
// (a link to the machine model), how far it is read, its questions and its
// mapped structure.
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { useUIStore } from "../../../foundation/stores/uiStore";
import { pagesReadInDepth } from "../../../knowledge/index/coverage/readingState";
import { documentSubject } from "../../../knowledge/index/machineNames";
import type { DocumentIdentity } from "../../../knowledge/index/additions";
import { inThisSpace, shownQuestions, type DocumentRecord } from "../shared/documentReads";
import { formatDate } from "../../../foundation/data";
import { useDocumentLinks, useDocumentNodes, useDocumentRecord, useMachineLabel, useUserName } from "../shared/queries";
import { DETAILS_TEXTS } from "../shared/texts";
import { questionState } from "./clarifyAnswers";

function Section({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <section className="details-section" aria-label={title}>
      <h4>{title}</h4>
      {children}
    </section>
  );
}

function FileFacts({ doc }: { doc: DocumentRecord }) {
  const who = useUserName(doc.uploadedBy).data;
  const when = formatDate(doc.createdAt);
  return (
    <Section title={DETAILS_TEXTS.file}>
      {doc.docKind && <span className="details-chip">{doc.docKind}</span>}
      <p>
        {DETAILS_TEXTS.kb(doc.fileSize)}
        {doc.pageCount > 0 && DETAILS_TEXTS.pages(doc.pageCount)}
      </p>
      <p className="muted">{who ? DETAILS_TEXTS.uploadedBy(who, when) : DETAILS_TEXTS.uploaded(when)}</p>
    </Section>
  );
}

function MachineFacts({ doc }: { doc: DocumentRecord }) {
  const key = doc.equipmentKey;
  const name = useMachineLabel(key);
  const subject = key ? documentSubject(doc.structureMap?.identity as DocumentIdentity | undefined, name) : null;
  return (
    <Section title={DETAILS_TEXTS.machine}>
      {key ? (
        <>
          <button type="button" className="link-button" title={DETAILS_TEXTS.machineTip(name)} onClick={() => useUIStore.getState().setActiveSection("knowledge")}>
            {name}
          </button>
          {subject && <p className="muted">{DETAILS_TEXTS.about(subject)}</p>}
        </>
      ) : (
        <p className="muted">{DETAILS_TEXTS.notAssigned}</p>
      )}
    </Section>
  );
}

function ReadingFacts({ doc }: { doc: DocumentRecord }) {
  const nodes = useDocumentNodes(doc.id).data?.length ?? 0;
  const links = useDocumentLinks(doc.id).data ?? 0;
  const read = pagesReadInDepth({ pageCount: doc.pageCount, deepReadRanges: doc.deepReadRanges });
  return (
    <Section title={DETAILS_TEXTS.reading}>
      <p>{DETAILS_TEXTS.states[doc.extractionState] ?? doc.extractionState}</p>
      <p>
        {DETAILS_TEXTS.nodes(nodes)}
        {links > 0 && DETAILS_TEXTS.links(links)}
      </p>
      {doc.pageCount > 0 && <p>{DETAILS_TEXTS.deepPages(read, doc.pageCount)}</p>}
    </Section>
  );
}

function QuestionFacts({ doc }: { doc: DocumentRecord }) {
  const states = shownQuestions(doc).map(questionState);
  if (states.length === 0) return null;
  const open = states.filter((s) => s === "open").length;
  const answered = states.filter((s) => s === "answered" || s === "corrected").length;
  const byDocument = states.filter((s) => s === "self_answered").length;
  return (
    <Section title={DETAILS_TEXTS.questions}>
      <p>
        {DETAILS_TEXTS.questionCounts(open, answered)}
        {byDocument > 0 && DETAILS_TEXTS.selfAnswered(byDocument)}
      </p>
    </Section>
  );
}

export function DocumentDetails({ doc }: { doc: DocumentRecord }) {
  const sections = doc.structureMap?.sections.length ?? 0;
  return (
    <div className="document-details">
      <FileFacts doc={doc} />
      <MachineFacts doc={doc} />
      <ReadingFacts doc={doc} />
      <QuestionFacts doc={doc} />
      {sections > 0 && (
        <Section title={DETAILS_TEXTS.structure}>
          <p>{DETAILS_TEXTS.sections(sections)}</p>
        </Section>
      )}
    </div>
  );
}

export function DocumentDetailsPanel() {
  const id = useTabStore((s) => s.tabs.find((t) => t.id === s.activeTabId)?.entityId ?? "");
  const space = useSpaceStore((s) => s.orgId);
  const row = useDocumentRecord(id, false);
  const doc = row.data;
  if (!id || !doc || !inThisSpace(doc, space)) return <p className="muted">{DETAILS_TEXTS.none}</p>;
  return <DocumentDetails doc={doc} />;
}
