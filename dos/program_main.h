// The program's entry as the platform's process entry calls it: the words of
// the command line (split at blanks), its result the exit code.
#pragma once

int program_main(int argc, char** argv);
