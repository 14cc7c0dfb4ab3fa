// Table declarations of spaces and people.
import { text, integer, jsonObject, NOW } from "../columns";
import { table } from "../table";

export const organizations = table("organizations", {
  id: text({ key: true }),
  name: text(),
  slug: text({ unique: true }),
  settings: jsonObject(),
  kind: text({ values: ["personal", "team"], default: "personal" }),
  created_at: text({ default: NOW }),
  name_changed_at: text(),
  host_members_at: text(),
  host_members_stale: integer({ default: 0 }),
});

export const space_host_members = table("space_host_members", {
  space_id: text(),
  login: text(),
  display_name: text({ default: "" }),
  role: text({ values: ["owner", "member", "reader"] }),
}, { key: ["space_id", "login"] });

export const space_host_me = table("space_host_me", {
  space_id: text(),
  user_id: text(),
  login: text(),
  role: text({ values: ["owner", "member", "reader"] }),
  checked_at: text(),
}, { key: ["space_id", "user_id"] });

export const space_members = table("space_members", {
  space_id: text(),
  user_id: text(),
  role: text({ values: ["owner", "member"], default: "member" }),
  display_name: text({ default: "" }),
  status: text({ values: ["active", "removed"], default: "active" }),
  joined_at: text({ default: NOW }),
  updated_at: text({ default: NOW }),
  github_login: text(),
  left_at: text(),
}, { key: ["space_id", "user_id"] });

/** A leave the signed-in person made on another computer, asked about once (answered_at set then). */
export const space_leaves_elsewhere = table("space_leaves_elsewhere", {
  space_id: text(),
  user_id: text(),
  left_at: text(),
  noticed_at: text(),
  answered_at: text(),
}, { key: ["space_id", "user_id"] });

export const teams = table("teams", {
  id: text({ key: true }),
  org_id: text(),
  name: text(),
  access_scope: text({ default: "" }),
  created_at: text({ default: NOW }),
});

export const users = table("users", {
  id: text({ key: true }),
  team_id: text(),
  org_id: text(),
  name: text(),
  email: text(),
  role: text({ values: ["admin", "engineer", "lead", "manager", "director", "viewer"], default: "engineer" }),
  created_at: text({ default: NOW }),
});
