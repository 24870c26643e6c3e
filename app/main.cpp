/*
 * Hands the command line to RunCalorimo and returns its exit status.
 */
#include "Startup.h"

int main(int argc, char *argv[])
{
    return RunCalorimo(argc, argv);
}
