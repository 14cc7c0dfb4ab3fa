/*
 * Runs the name search and the line search and gathers their hits into JSON arrays, in the order
 * the searches return them.
 */
#include "commands/workspace/workspace_search.h"

#include "commands/workspace/workspace_records.h"
#include "workspace/line_search.h"
#include "workspace/name_search.h"

namespace zelt::commands {

Json ws_search(CallContext& ctx) {
  // Starting from an array makes a search without hits answer [] instead of null.
  Json out = Json::array();
  for (const auto& entry : workspace::search_workspace_names(ctx.core(), ctx.args<WsSearchArgs>().query))
    out.push_back(entry.to_json());
  return out;
}

Json ws_grep(CallContext& ctx) {
  auto args = ctx.args<WsGrepArgs>();
  Json out = Json::array();
  for (const auto& match : workspace::grep_workspace(ctx.core(), args.query, args.limit)) out.push_back(match.to_json());
  return out;
}

}  // namespace zelt::commands
