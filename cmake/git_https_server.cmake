# git_https_server: the tests' git-over-HTTPS server as a program of its own,
# for trying the sync by hand against `zeltctl --ca-file`, also as a fake
# GitHub (--github). Built with the tests.
add_executable(git_https_server tests/programs/git_https_server.cpp
  tests/support/git_https_server.cpp tests/support/http_server.cpp tests/support/test_certificates.cpp
  tests/support/test_core.cpp tests/support/memory_secret_store.cpp tests/support/fake_github.cpp
  tests/support/fake_github_sign_in.cpp tests/support/github_git_origin.cpp tests/support/git_command.cpp)
target_include_directories(git_https_server PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(git_https_server PRIVATE zelt_core PkgConfig::HTTPLIB)
add_dependencies(zelt_tests git_https_server)
