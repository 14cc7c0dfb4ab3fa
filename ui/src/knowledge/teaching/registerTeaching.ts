// The teaching feature's part in the reading job: every finished reading is
// told to its machine's teaching thread, and a recorded note is spread
// through the machine model as taught knowledge.
import { currentActor } from "../../foundation/data";
import { setReadingDigestPoster } from "../reading/pipeline/readingDigest";
import { setNotePropagation } from "../reading/pipeline/runFastIngestPipeline";
import { propagateTeaching } from "./propagateTeaching";
import { postIngestDigest } from "./thread";

let registered = false;

export function registerTeaching(): void {
  if (registered) return;
  registered = true;
  setReadingDigestPoster(async (d) => {
    await postIngestDigest({
      orgId: d.orgId,
      userId: currentActor(),
      equipmentKey: d.equipmentKey,
      docName: d.fileName,
      summary: d.skimSummary,
      deepReadSections: d.sections,
    });
  });
  setNotePropagation(async (orgId, equipmentKey, indexLine, documentId) => {
    await propagateTeaching({ orgId, equipmentKey, documentId, indexLine });
  });
}
