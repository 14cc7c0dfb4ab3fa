# git_https_server: the tests' git-over-HTTPS server as a program of its own,
# for trying the sync by hand against `zeltctl --ca-file`, also as a fake
# GitHub (--github). Built with the tests.
add_executable(git_https_server tests/programs/git_https_server.cpp)
target_link_libraries(git_https_server PRIVATE zelt_test_support)
add_dependencies(zelt_tests git_https_server)
