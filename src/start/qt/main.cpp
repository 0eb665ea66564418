/*
 * Passes the command line to RunProgram and exits with its result.
 */
#include "start/qt/program.h"

int main(int argc, char** argv) { return dialer::RunProgram(argc, argv); }
