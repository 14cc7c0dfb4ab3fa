/*
 * Checks how a lock file's JSON becomes the list of package files to install. Small locks are
 * built from five root packages with default entries, then changed one detail at a time and given
 * to the resolver. The resolver follows each entry's dependencies and answers file names with
 * digests, ordered by package name. Bad locks end in an AppError whose display text is compared
 * word for word.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/python/lock_packages.h"
#include "core/error.h"
#include "support/python_runtime_fixtures.h"

namespace zelt {
namespace {

using python::LockFileEntry;
using python::resolve_lock_packages;

// Sixty-four characters, the length a usable digest needs, so a default entry is refused just for
// what a case changes in it.
const std::string kDigest(64, 'a');

Json entry(const std::string& file, Json depends = Json::array(), std::string sha = kDigest) {
  return Json{{"file_name", file}, {"sha256", sha}, {"depends", std::move(depends)}};
}

// A lock holding the five roots with these extra members.
Json lock_with(Json packages) {
  Json lock = {{"info", {{"version", "314.0.7"}}}, {"packages", Json::object()}};
  for (const char* root : {"numpy", "scipy", "pandas", "sympy", "matplotlib"})
    lock["packages"][root] = entry(std::string(root) + ".whl");
  // Written after the roots, so a member named like a root replaces its default entry. The cycle
  // test gives numpy and scipy dependencies this way.
  for (auto& [name, value] : packages.items()) lock["packages"][name] = value;
  return lock;
}

std::vector<std::string> file_names(const std::vector<LockFileEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.file_name);
  return names;
}

std::string failure(const Json& lock) {
  try {
    resolve_lock_packages(lock);
  } catch (const AppError& e) {
    return e.display();
  }
  // Differs from every expected sentence, so a lock that resolves without an error fails the
  // comparison.
  return "(no failure)";
}

TEST(LockPackagesTest, TheRealLockGivesSixteenPackagesByName) {
  const Json lock = Json::parse(testing::npm_runtime_file("pyodide-lock.json"));
  const auto entries = resolve_lock_packages(lock);
  std::vector<std::string> packages;
  for (const auto& e : entries) {
    EXPECT_EQ(e.sha256.size(), 64u);
    // Cuts at the first hyphen, which leaves the name as the file spells it: "contourpy-1.3.3-..."
    // gives "contourpy".
    packages.push_back(e.file_name.substr(0, e.file_name.find('-')));
  }
  EXPECT_EQ(packages, (std::vector<std::string>{"contourpy", "cycler", "fonttools", "kiwisolver", "matplotlib",
                                                "mpmath", "numpy", "packaging", "pandas", "pillow", "pyparsing",
                                                "python_dateutil", "pytz", "scipy", "six", "sympy"}));
  EXPECT_EQ(entries.front().file_name, "contourpy-1.3.3-cp314-cp314-pyemscripten_2026_0_wasm32.whl");
  EXPECT_EQ(entries.front().file_name, lock["packages"]["contourpy"]["file_name"]);
  EXPECT_EQ(entries.front().sha256, lock["packages"]["contourpy"]["sha256"]);
  EXPECT_EQ(entries[6].file_name, lock["packages"]["numpy"]["file_name"]);
}

TEST(LockPackagesTest, CyclesAndSharedDependenciesGiveEachPackageOnceSortedByPackageName) {
  // File names sort the other way round: the order is the package names'.
  Json lock = lock_with({{"numpy", entry("z-numpy.whl", Json::array({"Abc", "six"}))},
                         {"scipy", entry("y-scipy.whl", Json::array({"numpy", "six", "scipy"}))},
                         {"six", entry("x-six.whl", Json::array({"numpy"}))},
                         {"Abc", entry("w-abc.whl", Json::array({"Abc", 7, nullptr}))}});
  // Package order is Abc, matplotlib, numpy, pandas, scipy, six, sympy, with the capital first as
  // in byte order. The numpy and six cycle and the self-references end because a package is taken
  // once, and the 7 and null in Abc's list are passed over without an error.
  EXPECT_EQ(file_names(resolve_lock_packages(lock)),
            (std::vector<std::string>{"w-abc.whl", "matplotlib.whl", "z-numpy.whl", "pandas.whl", "y-scipy.whl",
                                      "x-six.whl", "sympy.whl"}));
}

TEST(LockPackagesTest, DigestsInCapitalsAreAcceptedInLowerCase) {
  Json lock = lock_with({{"numpy", entry("numpy.whl", Json::array(), std::string(32, 'A') + std::string(32, 'f'))}});
  auto entries = resolve_lock_packages(lock);
  // The roots sort as matplotlib, numpy, pandas, scipy, sympy, which puts numpy at index 1.
  EXPECT_EQ(entries[1].file_name, "numpy.whl");
  EXPECT_EQ(entries[1].sha256, std::string(32, 'a') + std::string(32, 'f'));
}

TEST(LockPackagesTest, LocksThatDoNotGiveWhatTheInstallNeedsFail) {
  Json no_name = lock_with({});
  no_name["packages"]["sympy"]["file_name"] = 12;
  Json bad_name = lock_with({});
  // A string, but one with a path in it: the name must be a plain file name, or the install could
  // write outside its folder.
  bad_name["packages"]["scipy"]["file_name"] = "../scipy.whl";
  Json short_digest = lock_with({});
  short_digest["packages"]["pandas"]["sha256"] = "abc";
  Json not_object = lock_with({});
  not_object["packages"]["numpy"] = "numpy.whl";
  Json no_root = lock_with({});
  // Nothing in this lock depends on matplotlib; its absence fails because roots are required for
  // themselves.
  no_root["packages"].erase("matplotlib");

  const struct {
    Json lock;
    std::string text;
  } cases[] = {
      {lock_with({{"scipy", entry("scipy.whl", Json::array({"numpy", "openblas"}))}}), "the lock file has no package openblas"},
      {no_root, "the lock file has no package matplotlib"},
      {Json{{"info", Json::object()}}, "the lock file has no packages"},
      {Json{{"packages", Json::array()}}, "the lock file has no packages"},
      {Json::array(), "the lock file has no packages"},
      {no_name, "the lock file entry for sympy is not usable"},
      {bad_name, "the lock file entry for scipy is not usable"},
      {short_digest, "the lock file entry for pandas is not usable"},
      {not_object, "the lock file entry for numpy is not usable"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.lock), c.text) << c.lock.dump();
}

}  // namespace
}  // namespace zelt
