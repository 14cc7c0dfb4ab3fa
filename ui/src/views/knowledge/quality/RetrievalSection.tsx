// The retrieval check: the test questions, making them, running the check and
// what the runs found.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";

import { errorText } from "../../../foundation/native";
import { generateTestQuestions, readHistory, readQuestions, runRetrievalCheck, type CheckRun, type TestQuestion } from "../../../quality";
import { formatDateTime } from "../../../foundation/data/conventions/ago";
import { Section } from "../../settings/parts";
import { qualityKeys, useQuality } from "./qualityParts";
import { RETRIEVAL_TEXTS as T } from "./qualityTexts";

const SHOWN_MISSED = 20;
const EARLIER_RUNS = 9;

function LatestRun({ history, questions }: { history: readonly CheckRun[]; questions: readonly TestQuestion[] }) {
  const [run, previous] = history;
  if (!run) return null;
  const byId = new Map(questions.map((q) => [q.id, q.question]));
  const missed = run.results.filter((r) => r.rank === null || r.rank > 10);
  return (
    <div className="quality-run">
      <p className="quality-run-result">{T.result(run.top5, run.total, run.top10)}</p>
      <p className="muted">
        {formatDateTime(run.at)}
        {previous && previous.total === run.total && T.before(previous.top5, run.top5)}
      </p>
      {missed.length > 0 && (
        <div className="quality-missed">
          <h4>
            {T.missed}
            {missed.length > SHOWN_MISSED && T.first20}
          </h4>
          <ul>
            {missed.slice(0, SHOWN_MISSED).map((r) => (
              <li key={r.id}>{byId.get(r.id) ?? r.id}</li>
            ))}
          </ul>
        </div>
      )}
      {history.length > 1 && (
        <div className="quality-earlier">
          <h4>{T.earlier}</h4>
          <ul>
            {history.slice(1, 1 + EARLIER_RUNS).map((r) => (
              <li key={r.at}>
                <span className="muted">{formatDateTime(r.at)}</span> {T.earlierRun(r.top5, r.top10, r.total)}
              </li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}

export function RetrievalSection() {
  const { space, report } = useQuality();
  const client = useQueryClient();
  const questions = useQuery({ queryKey: qualityKeys.questions(space), queryFn: () => readQuestions(space) });
  const history = useQuery({ queryKey: qualityKeys.history(space), queryFn: () => readHistory(space) });
  const [making, setMaking] = useState(false);
  const [progress, setProgress] = useState<string | null>(null);
  const list = questions.data ?? [];
  const own = list.filter((q) => q.source === "user").length;

  async function make() {
    setMaking(true);
    report(null);
    try {
      client.setQueryData(qualityKeys.questions(space), await generateTestQuestions(space));
    } catch (e) {
      report(errorText(e));
    } finally {
      setMaking(false);
    }
  }

  async function run() {
    setProgress(T.running);
    report(null);
    try {
      const done = await runRetrievalCheck(space, setProgress);
      client.setQueryData(qualityKeys.history(space), done.history);
      client.setQueryData(qualityKeys.questions(space), done.questions);
    } catch (e) {
      report(errorText(e));
    } finally {
      setProgress(null);
    }
  }

  const busy = making || progress !== null;
  return (
    <Section title={T.title} hint={T.hint}>
      <p>{questions.isPending ? "" : list.length === 0 ? T.none : T.count(list.length, own)}</p>
      <div className="settings-actions">
        <button type="button" className="button" disabled={busy} onClick={make}>
          {making ? T.making : list.length === 0 ? T.make : T.refresh}
        </button>
        <button type="button" className="button primary" disabled={busy || list.length === 0} onClick={run}>
          {progress ?? T.run}
        </button>
      </div>
      <p className="settings-hint muted">{T.note}</p>
      <LatestRun history={history.data ?? []} questions={list} />
    </Section>
  );
}
