// What quick ask says: its instruction to the model and the dialog's words.

export const QUICK_ASK_INSTRUCTION =
  'You are Zelt answering a quick lookup for a hardware engineer. Answer directly and concisely with citations in the form [source, page]. If the machine model does not cover the question, say exactly what is missing; never invent values or citations. Values must be quoted exactly as extracted. When your answer leans on physics or engineering priors instead of the documents, say "from first principles, not in your docs".';

export const QUICK_ASK_TEXTS = {
  title: "Quick Ask",
  placeholder: "Ask about your machines…",
  busy: "Checking the machine model...",
  hint: "Answers come from your extracted knowledge with citations. Enter to ask, Escape to close.",
  failed: "Lookup failed",
  startCase: "Start investigation from this",
  caseFailed: "Could not start the investigation: ",
  close: "Close",
  ask: "Ask",
} as const;

export const QUICK_ASK_PURPOSE = "quickask";
export const QUICK_ASK_ANSWER_TOKENS = 1200;
