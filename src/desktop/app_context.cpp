/*
 * Assembles the application context from default configuration values, a policy string and the
 * embedded asset table. build_app_context stores the policy without script sources;
 * policy_with_script_sources yields a widened copy when given a page's sources.
 * build_app_context_on_thread runs a builder on a thread with its own stack size and hands the
 * finished context back, or ends the process.
 */
#include "desktop/app_context.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>

namespace zelt::desktop {

std::string content_security_policy(const AppConfig& config) {
  const std::string https = "https://*." + config.hosted_domain;
  const std::string wss = "wss://*." + config.hosted_domain;
  const std::vector<std::string> directives = {
      "default-src 'self'",
      "script-src 'self'",
      "style-src 'self' 'unsafe-inline'",
      "font-src 'self' data:",
      "img-src 'self' data: blob: asset: http://asset.localhost " + https,
      "connect-src 'self' blob: ipc: http://ipc.localhost " + https + " " + wss,
      "media-src 'self' asset: http://asset.localhost",
      "frame-src 'self' asset: http://asset.localhost",
      "object-src 'none'",
      "base-uri 'none'",
      "frame-ancestors 'none'",
  };
  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out += "; ";
    out += d;
  }
  return out;
}

// The sources go right after 'self', so with the one source 'sha256-A' the directive becomes
// script-src 'self' 'sha256-A'. A policy without that exact text, or an empty list, comes back
// unchanged.
std::string policy_with_script_sources(const std::string& policy, const std::vector<std::string>& sources) {
  constexpr std::string_view directive = "script-src 'self'";
  auto pos = policy.find(directive);
  if (pos == std::string::npos || sources.empty()) return policy;
  std::string extra;
  for (const auto& s : sources) extra += " " + s;
  std::string out = policy;
  out.insert(pos + directive.size(), extra);
  return out;
}

AppContext build_app_context(const AssetTable& assets) {
  // serve_app_asset answers unknown paths with this page, so a table without it is refused here,
  // at the start.
  if (!assets.contains("/index.html")) throw std::runtime_error("the embedded front end has no /index.html");
  AppContext ctx;
  ctx.package.version = ctx.config.version;
  ctx.csp = content_security_policy(ctx.config);
  ctx.asset_scope = {"$APPDATA/figures/**",     "$APPDATA/figures/*/**",  "$APPDATA/documents/**",
                     "$APPDATA/workspace/**",   "$APPDATA/photo-staging/**", "$APPDATA/html-preview/**"};
  Json endpoints = Json::array();
  for (const auto& e : ctx.config.updater.endpoints) endpoints.push_back(e);
  ctx.plugins = Json{{"deep-link", Json{{"desktop", Json{{"schemes", Json::array({"zelt"})}}}}},
                     {"updater", Json{{"endpoints", endpoints}, {"pubkey", ctx.config.updater.pubkey}}}};
  // Just the address is kept: the table must outlive the context.
  ctx.assets = &assets;
  ctx.capability = build_capability();
  return ctx;
}

namespace {

struct ThreadJob {
  const std::function<AppContext()>* build;
  std::optional<AppContext> result;
  std::string failure;
};

void* run_job(void* arg) {
  auto* job = static_cast<ThreadJob*>(arg);
  // An exception leaving a thread's start function would end the process, so its text is kept for
  // the waiting thread to report.
  try {
    job->result = (*job->build)();
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown error";
  }
  return nullptr;
}

}  // namespace

AppContext build_app_context_on_thread(const std::function<AppContext()>& build) {
  ThreadJob job{&build, std::nullopt, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread;
  // pthread_create returns its error number, so strerror gets err, not errno. job sits in this
  // stack frame, and the join below keeps it alive while the thread uses it.
  int err = pthread_create(&thread, &attr, run_job, &job);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(err));
    std::abort();
  }
  pthread_join(thread, nullptr);
  if (!job.result) {
    std::fprintf(stderr, "The generated application context failed during its creation: %s\n", job.failure.c_str());
    std::fflush(stderr);
    std::exit(101);
  }
  return std::move(*job.result);
}

}  // namespace zelt::desktop
