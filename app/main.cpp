// pagelens: the desktop viewer of Microsoft Access database files.

#include "app/Startup.h"

int main(int argc, char** argv)
{
    if (HandleInfoOption(argc, argv))
        return 0;
    return RunPagelens(argc, argv);
}
