/*
 * Hands the arguments to the command-line runner and returns its exit code.
 */
#include "app/cli/CommandLine.h"

int main(int argc, char** argv) { return tarnwick::runCommandLine(argc, argv); }
