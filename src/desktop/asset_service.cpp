/*
 * Answers requests for the embedded front end. serve_app_asset decodes and trims the path, looks
 * for a matching key in the table, falls back to the single page, then unpacks the bytes and adds
 * a content type. Pages also get a policy of their own, the given one widened by the hashes the
 * table holds for them. Everything after the lookup works from the found key, not from the
 * requested path.
 */
#include "desktop/asset_service.h"

#include "desktop/app_context.h"
#include "desktop/asset_pack.h"

namespace zelt::desktop {

namespace {

std::string_view extension(std::string_view name) {
  auto slash = name.rfind('/');
  auto dot = name.rfind('.');
  // A dot before the last slash belongs to a folder: "v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return name.substr(dot + 1);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be present, so a "%2" at the end is copied as it is. "%2F" gives 2 * 16 +
    // 15 = 47, a slash; the result is not decoded again, so "%252F" ends as "%2F".
    if (text[i] == '%' && i + 2 < text.size()) {
      int a = hex_value(text[i + 1]), b = hex_value(text[i + 2]);
      if (a >= 0 && b >= 0) {
        out += char(a * 16 + b);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string content_type_for(std::string_view name) {
  std::string ext(extension(name));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  if (ext == "html" || ext == "htm") return "text/html; charset=utf-8";
  if (ext == "js" || ext == "mjs") return "text/javascript; charset=utf-8";
  if (ext == "css") return "text/css; charset=utf-8";
  if (ext == "json" || ext == "map") return "application/json";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "gif") return "image/gif";
  if (ext == "webp") return "image/webp";
  if (ext == "ico") return "image/x-icon";
  if (ext == "woff2") return "font/woff2";
  if (ext == "woff") return "font/woff";
  if (ext == "ttf") return "font/ttf";
  if (ext == "otf") return "font/otf";
  if (ext == "wasm") return "application/wasm";
  if (ext == "txt" || ext == "md") return "text/plain; charset=utf-8";
  if (ext == "pdf") return "application/pdf";
  if (ext == "mp4") return "video/mp4";
  if (ext == "webm") return "video/webm";
  if (ext == "mp3") return "audio/mpeg";
  if (ext == "wav") return "audio/wav";
  if (ext == "zip") return "application/zip";
  return "application/octet-stream";
}

std::optional<ServedAsset> serve_app_asset(const AssetTable& table, const std::string& policy,
                                           std::string_view request_path, Logger& log) {
  std::string path = percent_decode(request_path);
  // One trailing slash and all leading ones go: "//docs/" becomes "docs", while "/" becomes empty
  // and so the index page.
  if (!path.empty() && path.back() == '/') path.pop_back();
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";

  std::optional<std::string> key;
  // The first key present wins: "docs" tries "/docs", "/docs.html", then "/docs/index.html".
  for (const std::string& candidate : {"/" + path, "/" + path + ".html", "/" + path + "/index.html"}) {
    if (table.contains(candidate)) {
      key = candidate;
      break;
    }
  }
  if (!key) {
    log.warn("zelt::assets", "Asset `{}` not found; fallback to index.html", path);
    key = "/index.html";
  }
  auto bytes = table.get(*key);
  // Empty when the fallback page is missing or the stored stream does not unpack.
  if (!bytes) return std::nullopt;
  ServedAsset served{*key, std::move(*bytes), content_type_for(*key), std::nullopt};
  if (is_page_key(*key)) served.csp = policy_with_script_sources(policy, table.csp_hashes(*key));
  return served;
}

}  // namespace zelt::desktop
