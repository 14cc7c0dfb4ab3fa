// A picture shown whole within the view, from the bytes already read.
import { useEffect, useState } from "react";

export function ImageFile({ data, mimeType, name }: { data: Uint8Array; mimeType: string; name: string }) {
  const [src, setSrc] = useState<string | null>(null);
  useEffect(() => {
    const type = mimeType.startsWith("image/") ? mimeType : name.toLowerCase().endsWith(".svg") ? "image/svg+xml" : mimeType;
    const address = URL.createObjectURL(new Blob([data as BlobPart], { type }));
    setSrc(address);
    return () => URL.revokeObjectURL(address);
  }, [data, mimeType, name]);
  return <div className="page-image">{src && <img src={src} alt={name} />}</div>;
}
