// Team spaces and members written straight into a test's database copy.
import type { Database } from "better-sqlite3";

import { insertRow } from "../../../test/fixtures";

export function addTeam(db: Database, id: string, name: string): void {
  insertRow(db, "organizations", { id, name, slug: id, kind: "team" });
}

export interface MemberRow {
  role?: "owner" | "member";
  name?: string;
  status?: "active" | "removed";
  github?: string | null;
  updatedAt?: string;
}

export function addMember(db: Database, space: string, user: string, row: MemberRow = {}): void {
  insertRow(db, "space_members", {
    space_id: space,
    user_id: user,
    role: row.role ?? "member",
    display_name: row.name ?? "",
    status: row.status ?? "active",
    github_login: row.github ?? null,
    ...(row.updatedAt ? { updated_at: row.updatedAt } : {}),
  });
}

export const memberRow = (db: Database, space: string, user: string) =>
  db.prepare("SELECT role, status, updated_at FROM space_members WHERE space_id = ? AND user_id = ?").get(space, user) as
    | { role: string; status: string; updated_at: string }
    | undefined;
