# zeltctl --web-view runs the desktop shell inside zeltctl (no window "main"),
# so that commands opening hidden web views can be tried headless.
target_link_libraries(zeltctl PRIVATE zelt_shell)
