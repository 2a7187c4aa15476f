/*
 * Hands the command line to runFolivo and returns its result as the exit code.
 */
#include "ProgramEntry.h"

int main(int argc, char* argv[])
{
    return runFolivo(argc, argv);
}
