// The look of an exported note, on screen and on paper: a readable column of
// text in the system's fonts, quiet tables and code, and pictures that fit.
const SANS = '-apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, "Helvetica Neue", Arial, "Noto Sans", "DejaVu Sans", sans-serif';
const MONO = 'ui-monospace, SFMono-Regular, Menlo, Consolas, "Liberation Mono", "DejaVu Sans Mono", monospace';

export const PRINT_STYLE = [
  "*, *::before, *::after { box-sizing: border-box; }",
  `body { font-family: ${SANS}; color: #1a1a1a; background: #fff; line-height: 1.6; font-size: 15px; margin: 0 auto; padding: 32px; max-width: 820px; }`,
  "@media print { body { padding: 0; max-width: none; } }",
  "h1 { font-size: 26px; font-weight: 700; }",
  "h2 { font-size: 20px; font-weight: 700; }",
  "h3 { font-size: 16px; font-weight: 600; }",
  "p, ul, ol { margin: 0 0 12px; }",
  "ul, ol { padding-left: 26px; }",
  "li + li { margin-top: 4px; }",
  "ul.md-tasks { list-style: none; padding-left: 4px; }",
  "blockquote { margin: 0 0 12px; padding: 0 0 0 12px; border-left: 3px solid #ccc; color: #666; }",
  "pre { background: #f5f5f4; padding: 12px 14px; border-radius: 6px; font-size: 13px; white-space: pre-wrap; overflow-wrap: anywhere; }",
  `code { font-family: ${MONO}; }`,
  "table { border-collapse: collapse; width: 100%; font-size: 14px; margin: 0 0 12px; }",
  "th, td { border: 1px solid #ccc; padding: 6px 10px; }",
  "th { background: #f5f5f4; font-weight: 600; text-align: left; }",
  "hr { border: none; border-top: 1px solid #ddd; }",
  "a { color: #2563eb; }",
  "img { max-width: 100%; }",
  ".katex-display { margin: 0.6em 0; }",
].join("\n");
