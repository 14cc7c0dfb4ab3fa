// The index's Markdown read as "## " sections: the text before the first
// heading is a section without heading, and joining the sections gives the
// text back unchanged.

export interface MdSection {
  /** The heading's text, or null for the text before the first heading. */
  heading: string | null;
  /** The whole section, its heading line included, without the line break that ends it. */
  text: string;
}

const SECTION_HEADING = /^## (.*)$/;

export const headingOf = (line: string): string | null => {
  const m = SECTION_HEADING.exec(line);
  return m ? m[1].trim() : null;
};

export function splitMdSections(text: string): MdSection[] {
  const sections: MdSection[] = [];
  let current: { heading: string | null; lines: string[] } | null = null;
  for (const line of text.split("\n")) {
    const heading = headingOf(line);
    if (heading !== null || current === null) {
      if (current) sections.push({ heading: current.heading, text: current.lines.join("\n") });
      current = { heading, lines: [] };
    }
    current.lines.push(line);
  }
  if (current) sections.push({ heading: current.heading, text: current.lines.join("\n") });
  return sections;
}

export const joinMdSections = (sections: readonly MdSection[]): string => sections.map((s) => s.text).join("\n");

/** "Sub-indexes" in any letter case, the hyphen optional or a space. */
export const isSubIndexHeading = (heading: string | null): boolean => heading !== null && /^sub[- ]?indexes$/i.test(heading.trim());

export const samePinnedHeading = (heading: string, pinned: readonly string[]): boolean => {
  const h = heading.trim().toLowerCase();
  return pinned.some((p) => p.trim().toLowerCase() === h);
};
