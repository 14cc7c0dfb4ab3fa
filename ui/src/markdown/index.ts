// Rich text for every view: the component, the parser factory the note
// editor and the note repair share with it, and the repairs of damaged notes
// over the code rule, which the note editor follows too.
export { MarkdownContent, type MarkdownContentProps } from "./MarkdownContent";
export { createMarkdown, type MarkdownOptions } from "./parser/createMarkdown";
export { isMathToken, mathPlugin, MATH_BLOCK, MATH_DISPLAY, MATH_INLINE } from "./parser/mathRule";
export { linkTarget } from "./links/linkTarget";
export { outsideCode, splitCode, fencedLines, type TextPiece } from "./repair/codeRule";
export { unescapeMarkdownMarks, type UnescapedText } from "./repair/unescapeMarkdownMarks";
export { restoreFromOlder, type RestoredText } from "./repair/restoreFromOlder";
export { joinPhrases } from "./repair/fixPhrases";
