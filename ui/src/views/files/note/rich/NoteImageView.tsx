// A picture of a note in the rich editor, read from the workspace through the
// binary cache when its address names a workspace file; its address in
// brackets while it cannot be read.
import { NodeViewWrapper, type ReactNodeViewProps } from "@tiptap/react";
import { useMemo } from "react";

import { bytesToBase64 } from "../../../../foundation/native/base64";
import { useWorkspaceBinary } from "../../../../foundation/workspace";
import { RICH_TEXTS } from "../noteTexts";
import { imageMediaType, imageSource } from "./imageAddress";

function Missing({ address }: { address: string }) {
  return <span className="note-image-missing">{RICH_TEXTS.imageMissing(address)}</span>;
}

function WorkspaceImage({ path, address, alt, title }: { path: string; address: string; alt: string; title?: string }) {
  const bytes = useWorkspaceBinary(path);
  const src = useMemo(
    () => (bytes.data ? `data:${imageMediaType(path, bytes.data.mime_type)};base64,${bytesToBase64(bytes.data.data)}` : null),
    [bytes.data, path],
  );
  if (!src) return <Missing address={address} />;
  return <img src={src} alt={alt} title={title} draggable={false} />;
}

export function NoteImageView({ node, editor, selected }: ReactNodeViewProps) {
  const address = String(node.attrs.src ?? "");
  const alt = String(node.attrs.alt ?? "");
  const title = node.attrs.title ? String(node.attrs.title) : undefined;
  const notePath = (editor.storage as unknown as Record<string, { notePath?: string }>).image?.notePath ?? "";
  const source = imageSource(address, notePath);
  return (
    <NodeViewWrapper className={`note-image${selected ? " selected" : ""}`} data-drag-handle="">
      {source.kind === "direct" && <img src={source.src} alt={alt} title={title} draggable={false} />}
      {source.kind === "workspace" && <WorkspaceImage path={source.path} address={address} alt={alt} title={title} />}
      {source.kind === "unreadable" && <Missing address={address} />}
    </NodeViewWrapper>
  );
}
