// Links in the rich editor: written and followed elsewhere, never opened on a
// click inside the editor; no address becomes a link by itself while typing or
// pasting, only an address pasted over a selection.
import Link from "@tiptap/extension-link";

import { linkAddressAllowed } from "./linkAddress";

export const NoteLink = Link.extend({
  addPasteRules() {
    return [];
  },
}).configure({
  openOnClick: false,
  autolink: false,
  linkOnPaste: true,
  isAllowedUri: (address) => linkAddressAllowed(address),
  HTMLAttributes: { target: null, rel: "noopener noreferrer nofollow" },
});
