/*
 * Changes one signal disposition, which all threads of the process share.
 */
#include "1_platform/process_setup.h"

#include <csignal>

void PrepareProcess() { std::signal(SIGXFSZ, SIG_IGN); }
