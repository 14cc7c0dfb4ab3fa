// A conversation's pinned results: stored with the session, checked when
// pinned, and carried in every turn's system prompt.
export { listPins, savePins, dropPinsSince, type Pin } from "./pins";
export { withPin, sameTitle, MAX_PINS, MAX_PIN_CHARS, MAX_PINS_TOTAL_CHARS, MAX_PIN_TITLE_CHARS, type PinOutcome } from "./withPin";
export { pinsBlock, PINS_HEADING, PINS_PREAMBLE } from "./pinsBlock";
