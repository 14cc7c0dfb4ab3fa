// The questions Zelt asks about a document: each open one with its options as
// chips and a field, saved as an answer or, when the question itself is off,
// as a correction; skipped ones disappear and settled ones stay as one line.
// One save runs at a time.
import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";

import { errorText } from "../../../foundation/native";
import type { ClarifyQuestion } from "../../../knowledge/reading/pipeline/types";
import { answerClarifyQuestion, correctClarifyQuestion, dismissClarifyQuestion, type ClarifyTarget } from "../../../knowledge/teaching";
import { readDocumentRecord, type DocumentRecord } from "../shared/documentReads";
import { CLARIFY_TEXTS } from "../shared/texts";
import { answerText, questionState, savedToast, storedStates, type QuestionState } from "./clarifyAnswers";

interface Shown {
  question: ClarifyQuestion;
  /** Its place in the structure map's list. */
  index: number;
}

const targetOf = (doc: DocumentRecord, s: Shown): ClarifyTarget => ({
  documentId: doc.id,
  questionId: s.question.id || null,
  index: s.index,
  question: s.question.question,
  targetNodeId: s.question.target_node_id ?? null,
});

const keyOf = (s: Shown) => s.question.id || `at-${s.index}`;

function OpenQuestion({ shown, saving, onSave, onSkip }: {
  shown: Shown;
  saving: boolean;
  onSave: (text: string, correcting: boolean) => Promise<boolean>;
  onSkip: () => void;
}) {
  const q = shown.question;
  const options = (q.options ?? []).filter((o) => typeof o === "string" && o.trim() !== "");
  const [chosen, setChosen] = useState<string[]>([]);
  const [typed, setTyped] = useState("");
  const [correcting, setCorrecting] = useState(false);
  const canSave = correcting ? typed.trim() !== "" : chosen.length > 0 || typed.trim() !== "";
  const placeholder = correcting ? CLARIFY_TEXTS.whatIsTrue : options.length > 0 ? CLARIFY_TEXTS.addDetail : CLARIFY_TEXTS.typeShort;
  const toggle = (o: string) => setChosen((now) => (now.includes(o) ? now.filter((x) => x !== o) : [...now, o]));
  async function save() {
    if (!canSave || saving) return;
    const saved = await onSave(correcting ? typed.trim() : answerText(chosen, typed), correcting);
    if (saved) {
      setTyped("");
      setChosen([]);
    }
  }
  return (
    <li className="clarify-question">
      <div className="clarify-question-head">
        <p>{q.question}</p>
        <button type="button" className="doc-icon-button" title={CLARIFY_TEXTS.skip} aria-label={CLARIFY_TEXTS.skip} onClick={onSkip}>
          ×
        </button>
      </div>
      {!correcting && options.length > 0 && (
        <div className="clarify-options">
          {options.map((o) => (
            <button key={o} type="button" className={`doc-chip${chosen.includes(o) ? " chosen" : ""}`} aria-pressed={chosen.includes(o)} onClick={() => toggle(o)}>
              {o}
            </button>
          ))}
        </div>
      )}
      <div className="clarify-answer">
        <input
          className="doc-field"
          aria-label={placeholder}
          placeholder={placeholder}
          value={typed}
          onChange={(e) => setTyped(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") void save();
          }}
        />
        <button type="button" className="button primary" disabled={!canSave || saving} onClick={() => void save()}>
          {CLARIFY_TEXTS.save}
        </button>
      </div>
      <button type="button" className="link-button clarify-switch" onClick={() => setCorrecting(!correcting)}>
        {correcting ? CLARIFY_TEXTS.back : CLARIFY_TEXTS.questionOff}
      </button>
    </li>
  );
}

export function ClarifyQuestions({ doc, scopeOnly }: { doc: DocumentRecord; scopeOnly: boolean }) {
  const client = useQueryClient();
  const all = (doc.structureMap?.clarify_questions ?? [])
    .map((question, index) => ({ question, index }))
    .filter((s) => typeof s.question?.question === "string" && s.question.question.trim() !== "")
    .filter((s) => !scopeOnly || s.question.origin === "machine_scope");
  const [states, setStates] = useState<Record<string, QuestionState>>({});
  const [saving, setSaving] = useState(false);
  const busy = useRef(false);

  // The stored answers, read once as the list opens.
  useEffect(() => {
    let live = true;
    void readDocumentRecord(doc.id)
      .then((stored) => {
        if (!live || !stored) return;
        const list = all;
        const found = storedStates(list, stored.structureMap?.clarify_questions ?? []);
        const settled = list.flatMap((s, i) => (found[i] === "open" ? [] : [[keyOf(s), found[i]] as const]));
        setStates((now) => ({ ...Object.fromEntries(settled), ...now }));
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [doc.id]);

  const stateOf = (s: Shown): QuestionState => states[keyOf(s)] ?? questionState(s.question);
  const refresh = () => Promise.all([["kb-nodes"], ["kb-documents"]].map((queryKey) => client.invalidateQueries({ queryKey })));
  const mark = (s: Shown, state: QuestionState) => setStates((now) => ({ ...now, [keyOf(s)]: state }));

  async function save(s: Shown, text: string, correcting: boolean): Promise<boolean> {
    if (busy.current) return false;
    busy.current = true;
    setSaving(true);
    try {
      const result = correcting ? await correctClarifyQuestion(targetOf(doc, s), text) : await answerClarifyQuestion(targetOf(doc, s), text);
      mark(s, correcting ? "corrected" : "answered");
      toast.success(savedToast(result));
      await refresh();
      return true;
    } catch (e) {
      toast.error(correcting ? CLARIFY_TEXTS.correctionFailed(errorText(e)) : CLARIFY_TEXTS.answerFailed(errorText(e)));
      return false;
    } finally {
      busy.current = false;
      setSaving(false);
    }
  }

  function skip(s: Shown) {
    mark(s, "dismissed");
    void dismissClarifyQuestion(targetOf(doc, s))
      .catch(() => undefined)
      .then(refresh);
  }

  const visible = all.filter((s) => stateOf(s) !== "dismissed");
  if (visible.length === 0) return null;
  const open = visible.filter((s) => stateOf(s) === "open");
  return (
    <section className="clarify" aria-label="Questions">
      {open.length > 0 && <h3 className="clarify-header">{CLARIFY_TEXTS.header(open.length)}</h3>}
      <ul className="clarify-list">
        {visible.map((s) => {
          const state = stateOf(s);
          if (state === "open")
            return <OpenQuestion key={keyOf(s)} shown={s} saving={saving} onSave={(text, correcting) => save(s, text, correcting)} onSkip={() => skip(s)} />;
          const prefix = state === "corrected" ? CLARIFY_TEXTS.corrected : state === "self_answered" ? CLARIFY_TEXTS.documentAnswered : "";
          return (
            <li key={keyOf(s)} className="clarify-settled">
              <span aria-hidden="true">✓</span> {prefix}
              {s.question.question}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
