// What the node says: a figure's picture when its metadata names one, then
// its content as rich text with any note pictures resolved.
import { useQuery } from "@tanstack/react-query";

import type { KbNodeRow } from "../../../foundation/data";
import { zeltDataDir } from "../../../foundation/shell/start/dataDir";
import { figureAssetAddress } from "../../../assistant/tools/card/figureAddress";
import { resolveNoteImageRefs } from "../../../knowledge/noteImages";
import { objectOf } from "../../../knowledge/text";
import { MarkdownContent } from "../../../markdown";
import { NODE_TEXTS as T } from "./nodeTexts";

function FigureImage({ path, title }: { path: string; title: string }) {
  const dataDir = useQuery({ queryKey: ["data-dir"], queryFn: zeltDataDir, staleTime: Infinity });
  const address = dataDir.data ? figureAssetAddress(dataDir.data, path) : null;
  if (!address) return null;
  return <img className="node-figure" src={address} alt={T.figure(title)} />;
}

export function NodeContent({ node }: { node: KbNodeRow }) {
  const content = node.content ?? "";
  const imagePath = objectOf(node.metadata).image_path;
  const resolved = useQuery({
    queryKey: ["kb-nodes", "content", node.id, content],
    queryFn: () => resolveNoteImageRefs(content),
    enabled: content !== "",
  });
  return (
    <section className="node-section" aria-label={T.content}>
      <h3>{T.content}</h3>
      {typeof imagePath === "string" && imagePath !== "" && <FigureImage path={imagePath} title={node.title ?? ""} />}
      {content.trim() === "" ? (
        <p className="muted">{T.noContent}</p>
      ) : (
        <MarkdownContent className="node-markdown" content={resolved.data ?? content} />
      )}
    </section>
  );
}
