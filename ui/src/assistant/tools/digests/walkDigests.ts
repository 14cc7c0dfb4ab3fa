// Digests of the causal walks: upstream_causes and predict.
import { clip, composeDigest, isRecord, labelled, recordsOf, textOf } from "./digestText";

export function digestUpstreamCauses(data: unknown): string {
  const answer = isRecord(data) ? data : {};
  const byClass = isRecord(answer.by_class) ? answer.by_class : {};
  const items: string[] = [];
  for (const [mechanismClass, causes] of Object.entries(byClass)) {
    for (const cause of recordsOf(causes)) {
      const provenance = clip(cause.provenance, 30);
      items.push(
        `${mechanismClass}: ${clip(cause.cause, 100)}${provenance ? ` (${provenance})` : ""}: ${clip(cause.chain, 400)}`,
      );
    }
  }
  const total = textOf(answer.causes_total) || String(items.length);
  return composeDigest({
    head: [`causes of ${clip(answer.symptom, 120)}: ${total}`, ...labelled("note", answer.note, 500)],
    items,
  });
}

export function digestPredict(data: unknown): string {
  const answer = isRecord(data) ? data : {};
  const hypothesis = clip(answer.hypothesis, 60);
  return composeDigest({
    head: [
      `effects of ${clip(answer.cause, 120)}${hypothesis ? ` (${hypothesis})` : ""}`,
      ...labelled("note", answer.note, 500),
    ],
    items: recordsOf(answer.effects).map((effect) => {
      const via = clip(effect.observe_via, 80);
      const facts =
        [clip(effect.kind, 40), effect.observable === true ? "observable" : "", via ? `via ${via}` : ""]
          .filter(Boolean)
          .join(", ") + (textOf(effect.provenance) ? `; ${clip(effect.provenance, 30)}` : "");
      return `${clip(effect.effect, 100)}${facts ? ` [${facts}]` : ""}: ${clip(effect.chain, 400)}`;
    }),
  });
}
