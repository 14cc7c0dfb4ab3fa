import { describe, expect, it } from "vitest";

import type { SpineOp, SpineSlot, SpineSource } from "./spineOps";
import { validateSpineOps } from "./validateSpineOps";

const slot = (id: string, parentId: string | null, kind: string, extra: Partial<SpineSlot> = {}): SpineSlot => ({
  id,
  parentId,
  title: id,
  kind,
  origin: "prior",
  coverage: "empty",
  ...extra,
});

// Two domains with a subsystem and its component, a slot the user made, and an empty domain.
const TREE: SpineSlot[] = [
  slot("mech", null, "domain"),
  slot("stage", "mech", "subsystem", { coverage: "documented" }),
  slot("encoder", "stage", "component"),
  slot("mine", "mech", "subsystem", { origin: "user" }),
  slot("userDomain", null, "domain", { origin: "user" }),
  slot("userLeaf", "userDomain", "subsystem"),
  slot("empty", null, "domain"),
];

const reasonOf = (op: SpineOp, source: SpineSource = "patch") => validateSpineOps([op], TREE, source).results[0].reason;

describe("validateSpineOps", () => {
  it.each<[string, SpineOp, string]>([
    ["add: an id the tree has", { type: "add", id: "stage", parentId: "mech", title: "Stage", kind: "subsystem", origin: "document" }, "duplicate slot id"],
    ["add: a domain with a parent (before the empty title)", { type: "add", id: "n", parentId: "mech", title: " ", kind: "domain", origin: "document" }, "domains are roots (no parent)"],
    ["add: a subsystem under a missing parent", { type: "add", id: "n", parentId: "gone", title: "Pump", kind: "subsystem", origin: "document" }, "parent does not exist"],
    ["add: a subsystem without a parent", { type: "add", id: "n", parentId: null, title: "Pump", kind: "subsystem", origin: "document" }, "parent does not exist"],
    ["add: a blank title", { type: "add", id: "n", parentId: "mech", title: "  ", kind: "subsystem", origin: "document" }, "empty title"],
    ["rename: a missing slot", { type: "rename", slotId: "gone", title: "X" }, "slot does not exist"],
    ["rename: the user's slot", { type: "rename", slotId: "mine", title: "X" }, "user-origin slot: needs user confirmation"],
    ["rename: to a blank title", { type: "rename", slotId: "stage", title: "" }, "empty title"],
    ["move: a missing slot", { type: "move", slotId: "gone", newParentId: "mech" }, "slot does not exist"],
    ["move: the user's domain (before domains cannot move)", { type: "move", slotId: "userDomain", newParentId: "mech" }, "user-origin slot: needs user confirmation"],
    ["move: a domain", { type: "move", slotId: "mech", newParentId: "empty" }, "domains cannot move"],
    ["move: under a missing parent", { type: "move", slotId: "stage", newParentId: "gone" }, "new parent does not exist"],
    ["move: under its own component", { type: "move", slotId: "stage", newParentId: "encoder" }, "move would create a cycle"],
    ["move: under itself", { type: "move", slotId: "stage", newParentId: "stage" }, "move would create a cycle"],
    ["merge: into a missing slot", { type: "merge", slotId: "stage", intoSlotId: "gone" }, "slot does not exist"],
    ["merge: the user's slot into itself (before the protection)", { type: "merge", slotId: "mine", intoSlotId: "mine" }, "cannot merge a slot into itself"],
    ["merge: the user's slot", { type: "merge", slotId: "mine", intoSlotId: "stage" }, "user-origin slot: needs user confirmation"],
    ["merge: a domain", { type: "merge", slotId: "empty", intoSlotId: "stage" }, "domains cannot merge"],
    ["merge: into its own descendant", { type: "merge", slotId: "stage", intoSlotId: "encoder" }, "cannot merge a slot into its own descendant"],
    ["update_coverage: a missing slot", { type: "update_coverage", slotId: "gone", coverage: "stub" }, "slot does not exist"],
    ["update_coverage: verified by a patch", { type: "update_coverage", slotId: "encoder", coverage: "verified" }, "verified is a user action only"],
    ["update_coverage: lower by a patch", { type: "update_coverage", slotId: "stage", coverage: "stub" }, "coverage is monotonic for non-user sources"],
    ["update_summary: a missing slot", { type: "update_summary", slotId: "gone", summary: "x" }, "slot does not exist"],
    ["remove: a missing slot", { type: "remove", slotId: "gone" }, "slot does not exist"],
    ["remove: the user's domain with subsystems (protection first)", { type: "remove", slotId: "userDomain" }, "user-origin slot: needs user confirmation"],
    ["remove: a domain with subsystems", { type: "remove", slotId: "mech" }, "domain still has subsystems: move or merge them first"],
  ])("refuses %s", (_story, op, reason) => {
    expect(reasonOf(op)).toBe(reason);
  });

  it.each<[string, SpineOp, SpineSource]>([
    ["verified from the user", { type: "update_coverage", slotId: "encoder", coverage: "verified" }, "user"],
    ["lower coverage from the user", { type: "update_coverage", slotId: "stage", coverage: "stub" }, "user"],
    ["higher coverage from a patch", { type: "update_coverage", slotId: "encoder", coverage: "documented" }, "patch"],
    ["removing an empty domain", { type: "remove", slotId: "empty" }, "patch"],
    ["moving the user's slot, by the user", { type: "move", slotId: "mine", newParentId: "stage" }, "user"],
  ])("accepts %s", (_story, op, source) => {
    expect(reasonOf(op, source)).toBeNull();
  });

  it("applies 200 adds to an empty tree and refuses the 201st at the cap", () => {
    const ops: SpineOp[] = [{ type: "add", id: "d", parentId: null, title: "Domain", kind: "domain", origin: "prior" }];
    for (let i = 1; i <= 200; i++) ops.push({ type: "add", id: `s${i}`, parentId: "d", title: `Slot ${i}`, kind: "subsystem", origin: "prior" });
    const v = validateSpineOps(ops, [], "bootstrap");
    expect(v.accepted).toHaveLength(200);
    expect(v.rejected).toEqual([{ op: ops[200], reason: "merge_required: slot cap reached" }]);
  });

  it("a patch may not rename the user's slot; the user may, and the slot stays the user's", () => {
    const rename: SpineOp = { type: "rename", slotId: "stage", title: "  Wafer stage " };
    const userTree = TREE.map((s) => (s.id === "stage" ? { ...s, origin: "user" } : s));
    expect(validateSpineOps([rename], userTree, "patch").rejected.map((r) => r.reason)).toEqual(["user-origin slot: needs user confirmation"]);
    expect(validateSpineOps([rename], userTree, "user").accepted).toEqual([rename]);
  });

  it("later operations see the effects of earlier ones", () => {
    const v = validateSpineOps(
      [
        { type: "add", id: "pump", parentId: "empty", title: "Pumps", kind: "subsystem", origin: "document" },
        { type: "remove", slotId: "empty" },
        { type: "merge", slotId: "encoder", intoSlotId: "mine" },
        { type: "update_summary", slotId: "encoder", summary: "gone by now" },
        { type: "remove", slotId: "stage" },
        { type: "remove", slotId: "mech" },
      ],
      TREE,
      "patch",
    );
    expect(v.results.map((r) => r.reason)).toEqual([
      null,
      "domain still has subsystems: move or merge them first",
      null,
      "slot does not exist",
      null,
      "domain still has subsystems: move or merge them first",
    ]);
  });
});
