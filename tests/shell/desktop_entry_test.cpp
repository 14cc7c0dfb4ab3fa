// The desktop entry under homes whose paths hold the characters the entry's
// quoting rules are about: each entry is started the way GLib's launchers
// start it, and the plain one as xdg-open does on a desktop it does not know
// (its own shell reading of Exec, which takes no quotes), with a `zelt:` link.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/files.h"
#include "shell/deep_link_entry.h"
#include "support/release_build.h"
#include "support/test_core.h"

namespace zelt::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLink = "zelt://join?space=pumps&from=ana";

// A program at `program` that writes the link it was given into `record`.
void make_recording_program(const fs::path& program, const fs::path& record) {
  create_dirs(program.parent_path());
  write_file_atomic(program, "#!/bin/sh\nprintf '%s' \"$1\" > '" + record.string() + "'\n",
                    AtomicWriteOptions{.new_file_mode = 0755});
}

std::optional<std::string> wait_for_file(const fs::path& file) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    if (auto text = read_file(file); text && !text->empty()) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

TEST(DesktopEntryTest, TheEntryStartsItsProgramWithTheLinkWhateverTheHomeIsCalled) {
  struct Case {
    const char* home;
    const char* exec;  // the Exec key's program as the file holds it, below the test's folder
  };
  const Case cases[] = {
      {"ana", "{}/ana/zelt"},
      {"Ana Lima", "\"{}/Ana Lima/zelt\""},
      {"a\"b", "\"{}/a\\\\\"b/zelt\""},
      {"a`b", "\"{}/a\\\\`b/zelt\""},
      {"a$HOME", "\"{}/a\\\\$HOME/zelt\""},
      {"a\\b", "\"{}/a\\\\\\\\b/zelt\""},
      {"o'neil; rm", "\"{}/o'neil; rm/zelt\""},
  };
  TempDir tmp;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home);
    const fs::path program = tmp / c.home / "zelt";
    const fs::path record = tmp / "launched";
    fs::remove(record);
    make_recording_program(program, record);
    const auto entry = shell::deep_link_entry_text(program, "Zelt", "dev.zelt.desktop");
    ASSERT_TRUE(entry);
    std::string exec = c.exec;
    exec.replace(exec.find("{}"), 2, tmp.path().string());
    EXPECT_NE(entry->find("\nExec=" + exec + " %u\n"), std::string::npos) << *entry;

    const fs::path file = tmp / "dev.zelt.desktop.desktop";
    write_file_atomic(file, *entry);
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.c_str());
    ASSERT_NE(info, nullptr) << "GLib could not read the entry";
    GList* uris = g_list_append(nullptr, const_cast<char*>(kLink));
    GError* error = nullptr;
    const bool launched = g_app_info_launch_uris(G_APP_INFO(info), uris, nullptr, &error);
    g_list_free(uris);
    g_object_unref(info);
    ASSERT_TRUE(launched) << (error ? error->message : "");
    EXPECT_EQ(wait_for_file(record), kLink);
  }
}

TEST(DesktopEntryTest, APathNoEntryCanHoldIsRefused) {
  for (const char* path : {"/home/a\nb/zelt", "/home/a\tb/zelt", "/home/\xff/zelt", "/home/100%/zelt"}) {
    EXPECT_FALSE(shell::exec_program_text(path)) << path;
    EXPECT_FALSE(shell::deep_link_entry_text(path, "Zelt", "dev.zelt.desktop")) << path;
  }
}

TEST(DesktopEntryTest, XdgOpenOnADesktopItDoesNotKnowHandsTheLinkToTheProgram) {
  TempDir home;
  const fs::path program = home / ".local/lib/zelt/current/bin/zelt";
  const fs::path record = home / "launched";
  make_recording_program(program, record);
  const fs::path applications = home / ".local/share/applications";
  create_dirs(applications);
  write_file_atomic(applications / "dev.zelt.desktop.desktop",
                    shell::deep_link_entry_text(program, "Zelt", "dev.zelt.desktop").value());
  create_dirs(home / ".config");
  write_file_atomic(home / ".config/mimeapps.list",
                    "[Default Applications]\nx-scheme-handler/zelt=dev.zelt.desktop.desktop;\n");
  // No desktop named: xdg-open reads the entry itself.
  const ProgramRun opened =
      run_in_home(home.path(), {"env", "-u", "XDG_CURRENT_DESKTOP", "-u", "DESKTOP_SESSION", "-u", "KDE_FULL_SESSION",
                                "-u", "GNOME_DESKTOP_SESSION_ID", "-u", "MATE_DESKTOP_SESSION_ID", "-u", "BROWSER",
                                "xdg-open", kLink});
  EXPECT_EQ(opened.status, 0) << opened.err;
  EXPECT_EQ(wait_for_file(record), kLink);
}

}  // namespace
}  // namespace zelt::testing
