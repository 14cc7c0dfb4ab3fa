// The figures a tool drew, as thumbnails that open to the full width and back.
import { useEffect, useState } from "react";

import { zeltDataDir } from "../../../foundation/shell/start/dataDir";
import type { ToolArtifact } from "../types";
import { figureAssetAddress } from "./figureAddress";

function useDataDir(): string | null {
  const [dir, setDir] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    zeltDataDir().then(
      (d) => live && setDir(d),
      (e) => {
        console.warn("[tools] the data folder is unknown; figures show as their labels", e);
        if (live) setDir("");
      },
    );
    return () => {
      live = false;
    };
  }, []);
  return dir;
}

function FigureThumbnail({ figure, dataDir }: { figure: ToolArtifact; dataDir: string }) {
  const [wide, setWide] = useState(false);
  const [missing, setMissing] = useState(false);
  const address = figureAssetAddress(dataDir, figure.path);
  if (!address) return <span className="tool-card-figure-missing">{figure.label}</span>;
  if (missing) return <span className="tool-card-figure-missing">{figure.label} is not on this computer</span>;
  return (
    <button
      type="button"
      className={wide ? "tool-card-figure wide" : "tool-card-figure"}
      aria-label={wide ? `Make ${figure.label} small` : `Open ${figure.label} wide`}
      aria-pressed={wide}
      onClick={() => setWide((w) => !w)}
    >
      <img src={address} alt={figure.label} onError={() => setMissing(true)} />
    </button>
  );
}

function Thumbnails({ figures }: { figures: readonly ToolArtifact[] }) {
  const dataDir = useDataDir();
  if (dataDir === null) return null;
  return (
    <div className="tool-card-figures">
      {figures.map((figure, i) => (
        <FigureThumbnail key={`${figure.path ?? ""}-${i}`} figure={figure} dataDir={dataDir} />
      ))}
    </div>
  );
}

export function FigureThumbnails({ artifacts }: { artifacts: readonly ToolArtifact[] }) {
  const figures = artifacts.filter((a) => a.kind === "figure");
  return figures.length > 0 ? <Thumbnails figures={figures} /> : null;
}
