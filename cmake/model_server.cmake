# model_server: an OpenAI-compatible model server with scripted answers on
# 127.0.0.1, for trying the assistant without a real model server (docs/ai.md,
# "A model server of your own"). The window tests connect to it as a user would.
add_executable(model_server tests/programs/model_server.cpp)
target_link_libraries(model_server PRIVATE zelt_test_support)
foreach(target zelt_tests zelt_shell_tests)
  if(TARGET ${target})
    add_dependencies(${target} model_server)
  endif()
endforeach()
