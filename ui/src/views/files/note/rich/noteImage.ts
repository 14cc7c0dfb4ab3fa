// Pictures in a note: block nodes that can be dragged, shown in the editor
// from their address or from the workspace file it names.
import Image from "@tiptap/extension-image";
import type { Node as ProseNode } from "@tiptap/pm/model";
import { ReactNodeViewRenderer } from "@tiptap/react";
import { defaultMarkdownSerializer, type MarkdownSerializerState } from "prosemirror-markdown";

import { NoteImageView } from "./NoteImageView";

// The library's writer is made for inline pictures: a block picture also closes its block.
const imageMarkdown = {
  serialize(state: MarkdownSerializerState, node: ProseNode, parent: ProseNode, index: number) {
    defaultMarkdownSerializer.nodes.image(state, node, parent, index);
    state.closeBlock(node);
  },
  parse: {},
};

export const NoteImage = Image.extend({
  addStorage: () => ({ markdown: imageMarkdown }),
}).configure({ inline: false, allowBase64: true });

export interface NoteImageOptions {
  /** The note the picture belongs to; relative addresses are read from its folder. */
  notePath: string;
}

export const NoteImageWithView = (options: NoteImageOptions) =>
  Image.extend({
    addStorage() {
      return { markdown: imageMarkdown, notePath: options.notePath };
    },
    addNodeView() {
      return ReactNodeViewRenderer(NoteImageView);
    },
  }).configure({ inline: false, allowBase64: true });
