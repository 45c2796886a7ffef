// The program's entry point; everything else lives in the desktop library.
#include "desktop/entry.hpp"

int main(int argc, char** argv) { desktop::end_process(desktop::desktop_main(argc, argv)); }
