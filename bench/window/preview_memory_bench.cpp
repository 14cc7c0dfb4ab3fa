// The PDF preview of a long manual in the real window, under Xvfb: the
// memory of the web process before the preview opens and after it has been
// scrolled over 100 pages, page by page as a reader goes (each page drawn
// before the next comes into view), and their ratio, in one run. The manual
// is the stand-in for a real one of thousands of pages that
// make_long_manual.py writes at the start (real text, photographs, drawn
// schematics and tables), or the text-only manual of the window test
// ("text"), or any PDF named. Beside the ratio: where the web process's
// memory is (its own heap and anonymous maps, the files it maps, the
// graphics buffers), and the same after a few idle seconds.
//
//     zelt_preview_bench [manual | text | FILE.pdf] [PAGES]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "command_table/calls.h"
#include "commands/identity.h"
#include "core/json.h"
#include "seed/setup.h"
#include "shell/support/page_actions.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/web_process.h"
#include "support/build_paths.h"
#include "support/pdf_builder.h"

namespace zelt {
namespace {

using namespace zelt::testing;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kScrolled = 100;

// The web process's resident memory in MB, whole and by kind of mapping.
struct Memory {
  double rss = 0;
  std::map<std::string, double> parts;  // "heap and anonymous", "files", "graphics buffers", "other"
  int large_maps = 0;                   // anonymous maps of 1 MB or more resident
  double large_mb = 0;
};

Memory web_process_memory() {
  Memory m;
  const int pid = web_process_pid();
  if (pid == 0) return m;
  std::ifstream smaps(fmt::format("/proc/{}/smaps", pid));
  std::string line, kind = "other";
  while (std::getline(smaps, line)) {
    std::istringstream in(line);
    std::string first;
    in >> first;
    if (first.back() != ':' || first.find('-') != std::string::npos) {
      // A mapping's header: address, perms, offset, device, inode, path.
      std::string perms, offset, device, inode, path;
      in >> perms >> offset >> device >> inode;
      std::getline(in, path);
      path.erase(0, path.find_first_not_of(' '));
      if (path.empty() || path == "[heap]" || path.rfind("[anon", 0) == 0 || path == "[stack]") kind = "heap and anonymous";
      else if (path.find("/dri/") != std::string::npos || path.rfind("/memfd:", 0) == 0 || path.find("(deleted)") != std::string::npos) kind = "graphics buffers";
      else if (path[0] == '/') kind = "files";
      else kind = "other";
      continue;
    }
    if (first == "Rss:") {
      double kb = 0;
      in >> kb;
      m.rss += kb / 1024;
      m.parts[kind] += kb / 1024;
      // Pictures decoded and buffers drawn into are maps of a few MB each.
      if (kind == "heap and anonymous" && kb >= 1024) {
        m.large_maps += 1;
        m.large_mb += kb / 1024;
      }
    }
  }
  return m;
}

std::string describe(const Memory& m) {
  std::string out = fmt::format("{:.0f} MB", m.rss);
  for (const auto& [kind, mb] : m.parts) out += fmt::format(", {} {:.0f}", kind, mb);
  return out + fmt::format(" (of which {} maps of 1 MB or more: {:.0f})", m.large_maps, m.large_mb);
}

Json js(WebKitWebView* view, const std::string& body) {
  auto r = run_js(view, body, nullptr, seconds(60));
  if (!r.ok) throw std::runtime_error(r.error);
  return r.value;
}

void sql(Core& core, const std::string& text, const Json& params) {
  Answer a = call_sync(core, "db_execute", Json{{"args", {{"sql", text}, {"params", params}, {"method", "run"}}}});
  if (!a.ok) throw std::runtime_error(a.value.dump());
}

// Writes the manual asked for; its page count.
int write_manual(const std::string& which, int pages, const std::filesystem::path& target) {
  if (which == "text") {
    std::vector<PdfPage> list;
    for (int n = 1; n <= pages; ++n) list.push_back(PdfPage{"Service manual, page " + std::to_string(n) + ": pump-down and seals."});
    write_pdf(target, list);
    return pages;
  }
  if (which == "manual") {
    const auto script = std::filesystem::path(source_dir()) / "bench" / "window" / "make_long_manual.py";
    const std::string command = fmt::format("python3 '{}' '{}' {}", script.string(), target.string(), pages);
    if (std::system(command.c_str()) != 0) throw std::runtime_error("make_long_manual.py failed");
    return pages;
  }
  std::filesystem::copy_file(which, target);
  const std::string command = fmt::format("qpdf --show-npages '{}'", target.string());
  FILE* out = popen(command.c_str(), "r");
  int count = 0;
  if (!out || std::fscanf(out, "%d", &count) != 1) throw std::runtime_error("qpdf could not count the pages of " + which);
  pclose(out);
  return count;
}

int run(const std::string& which, int wanted_pages) {
  ShellFixture fx;
  setup_app(fx.core());
  auto me = load_or_create_identity(fx.core(), fx.data_dir());
  const auto manual = fx.data_dir() / "documents" / "doc_1_service-manual.pdf";
  std::filesystem::create_directories(manual.parent_path());
  const int pages = write_manual(which, wanted_pages, manual);
  const Json id = Json::array({me.id});
  sql(fx.core(), "INSERT INTO organizations (id, name, slug, kind) VALUES (?1, 'Fab 2 workspace', ?1, 'personal')", id);
  sql(fx.core(), "INSERT INTO users (id, org_id, name, email, role) VALUES (?1, ?1, 'Ada', '', 'engineer')", id);
  sql(fx.core(),
      "INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by, status, page_count)"
      " VALUES ('doc_1', ?1, 'service-manual.pdf', 'Service manual.pdf', 'application/pdf', ?2, ?3, ?1, 'approved', ?4)",
      Json::array({me.id, manual.string(), static_cast<long long>(std::filesystem::file_size(manual)), pages}));

  WebKitWebView* view = fx.open_main();
  if (!wait_for_script(view, "return !!document.querySelector('.section-bar');")) throw std::runtime_error("no window");
  js(view, click_text(".section-bar .section", "Documents"));
  if (!wait_for_script(view, "return !!document.querySelector('.document-row-open');")) throw std::runtime_error("no document row");
  js(view, "document.querySelector('.document-row-open').click(); return true;");
  if (!wait_for_script(view, "return !!document.querySelector('.document-actions');")) throw std::runtime_error("no document tab");
  pump_for(milliseconds(1500));
  const Memory before = web_process_memory();

  js(view, click_text(".document-actions button", "Preview Document"));
  if (!wait_for_script(view, "return !!document.querySelector('.page-viewer [data-page=\"1\"]');", seconds(60)))
    throw std::runtime_error("the preview did not show its pages");
  const std::string drawn = "const v = document.querySelector('.page-viewer');"
                            "const sheet = (n) => v.querySelector(`[data-page=\"${n}\"]`);"
                            "const drawn = (n) => !!sheet(n)?.querySelector('img');";
  if (!wait_for_script(view, drawn + "return drawn(1);", seconds(60))) throw std::runtime_error("page 1 was not drawn");
  pump_for(milliseconds(500));
  const Memory opened = web_process_memory();
  const int scrolled = std::min(kScrolled, pages);
  const auto start = std::chrono::steady_clock::now();
  for (int n = 1; n <= scrolled; ++n) {
    js(view, fmt::format("{} v.scrollTop += sheet({}).getBoundingClientRect().top - v.getBoundingClientRect().top - 8; return true;", drawn, n));
    if (!wait_for_script(view, fmt::format("{} return drawn({});", drawn, n), seconds(60)))
      throw std::runtime_error(fmt::format("page {} was not drawn", n));
  }
  const double scroll_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  pump_for(milliseconds(500));
  const Memory after = web_process_memory();
  pump_for(seconds(5));
  const Memory idle = web_process_memory();
  const Json held = js(view, "return document.querySelectorAll('.page-viewer .page-sheet img').length;");

  std::printf("preview of %s, %d pages, %d scrolled in %.1f s (%d pictures held at the end)\n",
              which.c_str(), pages, scrolled, scroll_s, held.get<int>());
  std::printf("  web process before the preview: %s\n", describe(before).c_str());
  std::printf("  the preview open at page 1:     %s\n", describe(opened).c_str());
  std::printf("  after the scroll:               %s\n", describe(after).c_str());
  std::printf("  5 s later:                      %s\n", describe(idle).c_str());
  std::printf("  ratio after / before: %.2f x (5 s later %.2f x)\n", after.rss / before.rss, idle.rss / before.rss);
  return 0;
}

}  // namespace
}  // namespace zelt

int main(int argc, char** argv) {
  try {
    return zelt::run(argc > 1 ? argv[1] : "manual", argc > 2 ? std::atoi(argv[2]) : 2415);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "preview bench failed: %s\n", e.what());
    return 1;
  }
}
