// The program's entry as the platform's start-up code calls it: the words of
// the command line (split at blanks), its result the exit code.
#pragma once

int program_main(int argc, char** argv);
