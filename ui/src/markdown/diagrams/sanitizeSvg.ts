// The diagram renderer's SVG passes through DOMPurify before it is inserted:
// scripts, event-handler attributes and "javascript:" addresses go, while
// the HTML labels inside foreignObject stay.
import DOMPurify from "dompurify";

export function sanitizeSvg(svg: string): string {
  return DOMPurify.sanitize(svg, {
    USE_PROFILES: { svg: true, svgFilters: true, html: true },
    ADD_TAGS: ["foreignObject"],
    HTML_INTEGRATION_POINTS: { foreignobject: true },
  });
}
