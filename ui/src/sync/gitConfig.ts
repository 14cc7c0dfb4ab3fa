// The configuration a new connection starts from.
import type { GitConfig } from "../foundation/native";

export const DEFAULT_GIT_CONFIG: Readonly<GitConfig> = Object.freeze({
  remote: "",
  transport: "https",
  branch: "main",
  username: "",
  author_name: "",
  author_email: "",
  include: Object.freeze({ documents: true, chats: true, attachments: true }),
  auto: true,
  connected_at: "",
  host_kind: "other",
});
