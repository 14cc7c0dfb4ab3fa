// Ids for the requests a caller does not name itself (one-shot texts, structured calls).
import { newId } from "../foundation/data/conventions/ids";

export const newRequestId = (): string => `req_${newId()}`;
