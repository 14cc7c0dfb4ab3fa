// Row types of the tables the shared hooks read, as the builder hands them back.
import type { Selectable, Updateable } from "kysely";

import type { Database } from "../schema";

export type KbNodeRow = Selectable<Database["kb_nodes"]>;
export type KbNodeChanges = Omit<Updateable<Database["kb_nodes"]>, "id">;
export type OntologyNodeRow = Selectable<Database["ontology_nodes"]>;
export type OntologyNodeChanges = Omit<Updateable<Database["ontology_nodes"]>, "id">;
