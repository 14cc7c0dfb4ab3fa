// The program's entry: hands over to the shell's start-up.
#include "shell/run.h"

int main(int argc, char** argv) { return zelt::shell::run(argc, argv); }
