// What a built select hands back, column by column. The bridge answers rows as
// lists in select order, so the selection list of the compiled statement is
// the only map from positions to fields; a whole-row select is written out as
// the declared column list, since the native tables have more columns, in
// another order, than the declarations.
import {
  AliasNode,
  ColumnNode,
  IdentifierNode,
  OperationNodeTransformer,
  ReferenceNode,
  SelectAllNode,
  SelectionNode,
  SelectQueryNode,
  TableNode,
  type KyselyPlugin,
  type OperationNode,
  type PluginTransformQueryArgs,
  type PluginTransformResultArgs,
  type QueryId,
  type QueryResult,
  type RootOperationNode,
  type UnknownRow,
} from "kysely";

import { columnNames, declarationOf, type ColumnKind, type TableDeclaration } from "../schema";

export interface OutputColumn {
  name: string;
  /** The declared kind when the field is a declared column; none for expressions. */
  kind?: ColumnKind;
}

interface ScopeEntry {
  /** How the statement names it: the alias, or the table's own name. */
  ref: string;
  declaration?: TableDeclaration;
  subquery?: SelectQueryNode;
}

const identifier = (node: OperationNode): string | undefined => (IdentifierNode.is(node) ? node.name : undefined);
const tableName = (node: TableNode): string => node.table.identifier.name;

/** The tables and subqueries a select reads from, in from-then-join order. */
function scopeOf(node: SelectQueryNode): ScopeEntry[] {
  const items = [...(node.from?.froms ?? []), ...(node.joins ?? []).map((j) => j.table)];
  return items.map((item) => {
    let inner = item;
    let alias: string | undefined;
    if (AliasNode.is(item)) {
      inner = item.node;
      alias = identifier(item.alias);
    }
    if (TableNode.is(inner)) return { ref: alias ?? tableName(inner), declaration: declarationOf(tableName(inner)) };
    if (SelectQueryNode.is(inner)) return { ref: alias ?? "", subquery: inner };
    return { ref: alias ?? "" };
  });
}

function kindOf(scope: ScopeEntry[], ref: ReferenceNode | ColumnNode): ColumnKind | undefined {
  const column = ColumnNode.is(ref) ? ref.column.name : ColumnNode.is(ref.column) ? ref.column.column.name : undefined;
  if (column === undefined) return undefined;
  const qualifier = ReferenceNode.is(ref) && ref.table ? tableName(ref.table) : undefined;
  for (const entry of scope) {
    if (qualifier !== undefined && entry.ref !== qualifier) continue;
    if (entry.declaration && Object.hasOwn(entry.declaration.columns, column)) return entry.declaration.columns[column].kind;
    if (entry.subquery) {
      const found = outputColumns(entry.subquery).find((c) => c.name === column);
      if (found) return found.kind;
    }
  }
  return undefined;
}

/** The fields of a select's rows, in select order. */
export function outputColumns(node: SelectQueryNode): OutputColumn[] {
  const scope = scopeOf(node);
  return (node.selections ?? []).map(({ selection }) => {
    if (ColumnNode.is(selection)) return { name: selection.column.name, kind: kindOf(scope, selection) };
    if (ReferenceNode.is(selection) && ColumnNode.is(selection.column))
      return { name: selection.column.column.name, kind: kindOf(scope, selection) };
    if (AliasNode.is(selection)) {
      const name = identifier(selection.alias);
      if (name !== undefined) {
        const inner = selection.node;
        const kind = ReferenceNode.is(inner) || ColumnNode.is(inner) ? kindOf(scope, inner) : undefined;
        return { name, kind };
      }
    }
    throw new Error("A selection without a name cannot be mapped onto the bridge's rows");
  });
}

function expandEntry(entry: ScopeEntry): SelectionNode[] {
  const names = entry.declaration
    ? columnNames(entry.declaration)
    : entry.subquery
      ? outputColumns(entry.subquery).map((c) => c.name)
      : null;
  if (!names) throw new Error(`A whole-row select of "${entry.ref}" needs a declared table`);
  return names.map((n) => SelectionNode.create(ReferenceNode.create(ColumnNode.create(n), TableNode.create(entry.ref))));
}

/** The selection list with every whole-row selection written out. */
function expandedSelections(node: SelectQueryNode): readonly SelectionNode[] | undefined {
  if (!node.selections) return undefined;
  const scope = scopeOf(node);
  return node.selections.flatMap((s) => {
    const { selection } = s;
    if (SelectAllNode.is(selection)) return scope.flatMap(expandEntry);
    if (ReferenceNode.is(selection) && SelectAllNode.is(selection.column)) {
      const qualifier = selection.table ? tableName(selection.table) : undefined;
      const entries = scope.filter((e) => e.ref === qualifier);
      if (entries.length === 0) throw new Error(`A whole-row select of "${qualifier}" names no table of the statement`);
      return entries.flatMap(expandEntry);
    }
    return [s];
  });
}

class SelectAllExpander extends OperationNodeTransformer {
  protected override transformSelectQuery(node: SelectQueryNode, queryId?: QueryId): SelectQueryNode {
    const transformed = super.transformSelectQuery(node, queryId);
    const selections = expandedSelections(transformed);
    return selections ? Object.freeze({ ...transformed, selections }) : transformed;
  }
}

/** Writes `selectAll` out as the declared columns, in subqueries too. */
export class ExpandSelectAll implements KyselyPlugin {
  readonly #transformer = new SelectAllExpander();

  transformQuery(args: PluginTransformQueryArgs): RootOperationNode {
    return this.#transformer.transformNode(args.node, args.queryId);
  }

  async transformResult(args: PluginTransformResultArgs): Promise<QueryResult<UnknownRow>> {
    return args.result;
  }
}
