// Rich text for every view: the component, and the parser factory the note
// editor and the note repair share with it.
export { MarkdownContent, type MarkdownContentProps } from "./MarkdownContent";
export { createMarkdown, type MarkdownOptions } from "./parser/createMarkdown";
export { isMathToken, mathPlugin, MATH_BLOCK, MATH_DISPLAY, MATH_INLINE } from "./parser/mathRule";
export { linkTarget } from "./links/linkTarget";
