// What the connection check sends the model, and the reasons it gives when
// the model falls short.

export const PROBE_SYSTEM = "You are being checked by the app that connects to you. Follow the instruction exactly.";

export const ANSWER_PROMPT = "Reply with the single word OK.";
export const TOOL_PROMPT = "Call the report tool with status set to ok. Do not reply in text.";

export const REPORT_TOOL = {
  name: "report",
  description: "Report a status. Call this when asked to report one.",
  input_schema: {
    type: "object",
    required: ["status"],
    properties: { status: { type: "string", description: "The status to report." } },
  },
};

/** The long message's first line, around the first code. */
export const FIRST_CODE_LEAD = "The first check code is ";
export const FIRST_CODE_END = ". Remember it; you will be asked for it at the end.";
/** Its middle line, around the second code. */
export const SECOND_CODE_LEAD = "The second check code is ";
export const SECOND_CODE_END = ". Remember it too.";
export const CODES_QUESTION =
  "Two check codes were given in this message, the first at its very beginning and the second in its middle. Reply with only the two codes, separated by a space.";

export const TOO_SLOW_TEXT = "The model took too long to answer. A model this slow would leave every question waiting.";
export const EMPTY_ANSWER_TEXT = "The model answered with nothing at all.";
export const TOO_SLOW_FOR_LONG_TEXT =
  "The model took too long to read a prompt the size of a real conversation. Every question would wait that long.";
export const ANSWER_USED_UP_TEXT =
  "The model used up its answer before it gave the codes back, so Zelt could not tell whether it holds a long conversation. Check again; a model without a long thinking mode is more likely to pass.";
/** With a typographic apostrophe, as the user reads it. */
export const LOST_IN_LONG_TEXT =
  "The model read the whole of a long message but could not find what was in it, so it would lose track of Zelt’s instructions in a long conversation. A larger or newer model is more likely to pass.";
export const NOTHING_KNOWN_TEXT =
  "The model did not give back what was in a long message, and its server says neither how much it holds nor how much it read, so Zelt cannot tell whether the server cut the message or the model missed it. If the server holds less than 32,768 tokens, raise it and check again; if it holds more, a larger or newer model is more likely to pass.";

/** The sample read's fixed two pages and the details of its outcomes. */
export const SAMPLE_PAGE_1 =
  "Acme BW-300 Beam Writer. Service manual, revision C.\n\nChapter 4: Troubleshooting. This chapter lists the error codes the controller reports, what each one means, and the checks to make before replacing a part.";
export const SAMPLE_PAGE_2 =
  "Error E-417: beam current below 2.0 nA at the Faraday cup. Check the power supply ripple first (specification: below 5 mV peak to peak at the backplane). If the ripple is within specification, inspect the cathode for contamination before replacing it. Related: E-418 (beam current unstable), section 4.3.";
export const NO_CONNECTION_DETAIL = "no connection is stored";
export const NO_SECTIONS_DETAIL = "it found no sections in two pages of a manual";
export const SAMPLE_TOO_SLOW_DETAIL = "it took longer than four minutes on two pages";
