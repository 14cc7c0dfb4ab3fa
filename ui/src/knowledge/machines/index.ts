// The machines of a space: their keys, which one a text names, registering a
// machine a document names, and merging two rows that are one machine.
export { machineKeySlug, machineComparable, UNKNOWN_EQUIPMENT } from "./machineKeySlug";
export { findMachine, type FoundMachine } from "./findMachine";
export { resolveEquipmentIdentity, type IdentityProposal, type ResolvedIdentity } from "./resolveEquipmentIdentity";
export { confirmEquipmentMerge, dismissEquipmentDuplicate, type EquipmentMerge } from "./confirmEquipmentMerge";
export { registeredMachines, type RegisteredMachine } from "./registry";
export { machineLabel, UNNAMED_MACHINE } from "./machineLabel";
