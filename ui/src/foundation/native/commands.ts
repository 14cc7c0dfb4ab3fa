// One typed wrapper per native command; each builds the command's exact argument shape.
import { invoke } from "./invoke";

export interface LocalIdentity {
  id: string;
  login: string;
  created_at: string;
}

export const localIdentity = () => invoke<LocalIdentity>("local_identity");
export const dataDir = () => invoke<string>("data_dir");
