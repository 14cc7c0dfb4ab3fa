// Counts as the sync views write them: the window's one way, with thousands
// separators and the noun in the singular for one.
export { formatCount, counted as countOf } from "../foundation/data";
