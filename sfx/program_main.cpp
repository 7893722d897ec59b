#include "dos/program_main.h"
#include "sfx/start_up.h"

// The extractor reads its command line from the program segment prefix.
int program_main(int, char**) { sfx::sfx_main(); }
