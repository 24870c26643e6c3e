// The program as users start it, with the desktop tests' probe added at the
// one place its start leaves for that.

#include "ProgramProbe.h"
#include "Startup.h"

int main(int argc, char *argv[])
{
    return RunCalorimo(argc, argv, InstallProgramProbe);
}
