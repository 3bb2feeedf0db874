/*
 * Starts a program on an X display and measures how long it takes until a viewable window has a
 * title containing the requested text. One cached connection listens to the root window; its old
 * events are drained before the fork, and from then on each relevant event prompts a fresh look at
 * a window's title and map state. Whether a window matched or the deadline passed, the child is
 * ended and reaped before the result goes back. The cached connection is shared by all calls
 * without a lock, so calls must not overlap.
 */
#include "bench/window_start.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Creates the atom when the server does not know the name yet, so it also matches a program that
// interns the name later. A failed request gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  // The caller owns an xcb reply and releases it with free, which accepts the null of a failed
  // request.
  std::free(reply);
  return atom;
}

// Reads at most 1024 four-byte units, so a value is cut at 4096 bytes. A property that is missing
// or of another type gives the empty string, on which the caller falls back to another property.
std::string Property(xcb_connection_t* x, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(x, xcb_get_property(x, 0, window, name, type, 0, 1024), nullptr);
  std::string value;
  if (reply != nullptr)
    value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                 static_cast<std::size_t>(xcb_get_property_value_length(reply)));
  std::free(reply);
  return value;
}

// Viewable means that the window and all its ancestors are mapped. A window destroyed in the
// meantime gives no reply and counts as not viewable.
bool Viewable(xcb_connection_t* x, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr);
  const bool viewable = reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(reply);
  return viewable;
}

double PeakMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // The kernel gives the value in kB, and strtod skips the blanks before the number and stops at
  // the unit: 51200 kB gives 50. An exited process has no such line, so this must run before End.
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return -1;
}

// Polls about a second for the exit, 10 ms at a time. The pid cannot pass to another process
// before waitpid has reaped the child, so the later SIGKILL still reaches the right one.
void End(pid_t pid) {
  kill(pid, SIGTERM);
  for (int tries = 0; tries < 100; ++tries) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// One connection for every start: it watches the root window's children.
xcb_connection_t* Watch(const std::string& display) {
  static std::string connected_to;
  static xcb_connection_t* x = nullptr;
  if (x != nullptr && connected_to == display && !xcb_connection_has_error(x)) return x;
  if (x != nullptr) xcb_disconnect(x);
  x = nullptr;
  // A busy server may turn a connection away for a moment.
  for (int tries = 0; tries < 50 && x == nullptr; ++tries) {
    // xcb_connect reports failure through the connection's error state, not by null, and even a
    // failed connection has to be disconnected.
    x = xcb_connect(display.c_str(), nullptr);
    if (!xcb_connection_has_error(x)) break;
    xcb_disconnect(x);
    x = nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (x == nullptr) return nullptr;
  connected_to = display;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  // This mask reports creation and mapping of the root's direct children only, not of windows
  // nested deeper.
  const std::uint32_t root_events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &root_events);
  xcb_flush(x);
  return x;
}

}  // namespace

WindowStart TimeWindowStart(const StartRequest& request) {
  WindowStart result;
  // The focus query further down is a round trip: once its reply is in, all events the server sent
  // earlier are queued, and the poll loop can discard them.
  xcb_connection_t* x = Watch(request.display);
  if (x == nullptr) return result;
  // What the programs before did is no concern of this one.
  std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
  while (xcb_generic_event_t* old = xcb_poll_for_event(x)) std::free(old);
  const xcb_atom_t net_wm_name = Atom(x, "_NET_WM_NAME");
  const xcb_atom_t utf8 = Atom(x, "UTF8_STRING");

  // Asks the server for the current state each time, so title and mapping may come in either
  // order. The UTF-8 name goes first, the older WM_NAME is the fallback.
  auto titled = [&](xcb_window_t window) {
    std::string title = Property(x, window, net_wm_name, utf8);
    if (title.empty()) title = Property(x, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    return title.find(request.title) != std::string::npos && Viewable(x, window);
  };

  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    // The request's own settings are applied last and can therefore override these two. putenv
    // keeps the pointer instead of copying, so the strings must live until execvp.
    setenv("DISPLAY", request.display.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    for (const std::string& setting : request.env) putenv(const_cast<char*>(setting.c_str()));
    if (chdir(request.folder.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& arg : request.argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // Its output would mix with the benchmark's table.
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execvp(args[0], args.data());
    // _exit leaves the parent's copied exit handlers and unflushed stdio buffers alone.
    _exit(127);
  }

  const Clock::time_point deadline = start + std::chrono::milliseconds(request.timeout_ms);
  bool shown = false;
  while (!shown && Clock::now() < deadline) {
    pollfd ready{xcb_get_file_descriptor(x), POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A negative timeout would make poll wait without end, hence the clamp to 0.
    poll(&ready, 1, static_cast<int>(std::max<long long>(left, 0)));
    // The queue must be emptied before the next poll: waiting for replies in titled can pull
    // further events off the socket, where poll would no longer see them.
    while (!shown) {
      xcb_generic_event_t* event = xcb_poll_for_event(x);
      if (event == nullptr) break;
      // The top bit only marks events sent by another client, so it is masked off.
      switch (event->response_type & ~0x80) {
        case XCB_CREATE_NOTIFY: {
          // Its title and mapping are watched from now on; both may have
          // come before the watch did.
          const xcb_window_t window = reinterpret_cast<xcb_create_notify_event_t*>(event)->window;
          const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
          xcb_change_window_attributes(x, window, XCB_CW_EVENT_MASK, &events);
          shown = titled(window);
          break;
        }
        case XCB_MAP_NOTIFY:
          shown = titled(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
          break;
        case XCB_PROPERTY_NOTIFY: {
          auto* changed = reinterpret_cast<xcb_property_notify_event_t*>(event);
          if (changed->atom == net_wm_name || changed->atom == XCB_ATOM_WM_NAME)
            shown = titled(changed->window);
          break;
        }
        default:
          break;
      }
      std::free(event);
    }
    // A broken connection would make poll return at once, over and over, until the deadline.
    if (xcb_connection_has_error(x)) break;
  }
  if (shown) {
    // Taken before the settling pause, which therefore does not count as start time.
    result.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(request.settle_ms));
    result.peak_mb = PeakMb(pid);
  }
  End(pid);
  return result;
}
