// One chip per thing a tool message can open (figures show as thumbnails instead).
import { TabTypeIcon } from "../../../foundation/shell/frame/frameIcons";
import type { TabType } from "../../../foundation/stores/tabStore";
import type { ToolArtifact, ToolArtifactKind } from "../types";
import { openArtifact } from "./openArtifact";

const ICON_OF: Readonly<Record<Exclude<ToolArtifactKind, "figure">, TabType>> = {
  workspace_file: "workspace-file",
  kb_node: "kb-node",
  kb_document: "kb-document",
  case: "investigation",
  system_index: "system-index",
};

export function ArtifactChips({ artifacts }: { artifacts: readonly ToolArtifact[] }) {
  const chips = artifacts.filter((a): a is ToolArtifact & { kind: keyof typeof ICON_OF } => a.kind in ICON_OF);
  if (chips.length === 0) return null;
  return (
    <div className="tool-card-chips">
      {chips.map((artifact, i) => (
        <button
          key={`${artifact.kind}-${artifact.id ?? artifact.path ?? i}`}
          type="button"
          className="tool-card-chip"
          title={artifact.path || artifact.label}
          onClick={() => openArtifact(artifact)}
        >
          <TabTypeIcon type={ICON_OF[artifact.kind]} />
          <span className="tool-card-chip-label">{artifact.label}</span>
        </button>
      ))}
    </div>
  );
}
