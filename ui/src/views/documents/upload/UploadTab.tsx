// The upload tab: the drop zone, or the photo document builder in its place.
import { useState } from "react";

import type { Tab } from "../../../foundation/stores/tabStore";
import { PhotoDocumentBuilder } from "../photos/PhotoDocumentBuilder";
import { UploadDropzone } from "./UploadDropzone";

export function UploadTab({ tab }: { tab: Tab }) {
  const [photos, setPhotos] = useState(false);
  return photos ? (
    <PhotoDocumentBuilder tabId={tab.id} onBack={() => setPhotos(false)} />
  ) : (
    <UploadDropzone tabId={tab.id} onPhotos={() => setPhotos(true)} />
  );
}
