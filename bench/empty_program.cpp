// What starting a process costs before any of Qt: a Windows program that
// ends at once. Beside the start-up figures of the Windows program under
// Wine, it shows the share of Wine's own start of a process.

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return 0;
}
