#pragma once

#include <string>
#include <vector>

// Starting a program in an X display and timing it until its window shows,
// as a translator sees it: from the moment it is started until a window whose
// title holds a given text is mapped. Works on a display without a window
// manager, where the program's windows are the root window's children.

struct WindowStart {
  // Milliseconds from just before the program was started until the window
  // was mapped with its title; -1 when it did not show in time.
  double ms = -1;
  // The program's peak resident memory (VmHWM) in MB once the window showed
  // and `settle_ms` more passed; -1 when unknown.
  double peak_mb = -1;
};

struct StartRequest {
  std::string display;            // the X display, ":N"
  std::vector<std::string> argv;  // the program and its arguments
  std::string folder;             // the working folder
  std::vector<std::string> env;   // NAME=VALUE set on top of ours
  std::string title;              // the text the window's title must hold
  int timeout_ms = 30000;
  int settle_ms = 0;
};

// Starts the program, waits for its window, reads its peak memory, then ends
// it (SIGTERM, and SIGKILL when it is still there a second later). The program
// runs on `display` whatever platform this process uses itself.
WindowStart TimeWindowStart(const StartRequest& request);
