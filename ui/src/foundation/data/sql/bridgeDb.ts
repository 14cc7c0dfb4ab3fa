// The query builder of the whole front end, bound to the table declarations.
import { Kysely, type Compilable } from "kysely";

import type { DbStatement } from "../../native";
import type { Database } from "../schema";
import { BridgeDialect, statementFromCompiled } from "./dialect";
import { ExpandSelectAll } from "./selection";

export const bridgeDb = new Kysely<Database>({ dialect: new BridgeDialect(), plugins: [new ExpandSelectAll()] });

/** A built statement rendered for a batch, without sending it. */
export const statementOf = (query: Compilable): DbStatement => statementFromCompiled(query.compile());
