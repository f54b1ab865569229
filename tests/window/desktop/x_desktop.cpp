// What a desktop does to a window, for the window check, through Xlib:
//   x_desktop close WINDOW             the window manager's close
//                                      (WM_DELETE_WINDOW), as its title
//                                      bar's close button sends it
//   x_desktop drop WINDOW X Y FILE...  the files dragged from a window of
//                                      its own and dropped at X, Y of WINDOW
//                                      by the XDND protocol, as a file
//                                      manager drops them
//   x_desktop gone WINDOW PID          waits for the window to go and the
//                                      process to end; prints how many
//                                      milliseconds the process outlived the
//                                      window (0 when it ended first)
// Exit status 0 done (for a drop: the window took the drop and finished
// it), 1 the window did not answer as it should, 2 a wrong command line.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr long kXdndVersion = 5;
constexpr int kTimeoutMs = 10000;

Atom A(Display* d, const char* name) { return XInternAtom(d, name, False); }

void SendMessage(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = to;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  const long l[5] = {l0, l1, l2, l3, l4};
  for (int i = 0; i < 5; ++i) e.xclient.data.l[i] = l[i];
  XSendEvent(d, to, False, NoEventMask, &e);
  XFlush(d);
}

// file:// URIs, a line each, as file managers put them on the selection.
std::string UriList(int count, char** files) {
  std::string list;
  for (int i = 0; i < count; ++i) {
    char* real = realpath(files[i], nullptr);
    const std::string path = real != nullptr ? real : files[i];
    std::free(real);
    list += "file://";
    for (unsigned char c : path) {
      if (std::isalnum(c) || std::strchr("/-._~", c) != nullptr) {
        list += static_cast<char>(c);
      } else {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        list += hex;
      }
    }
    list += "\r\n";
  }
  return list;
}

// The next event within the time left; false when none came.
bool NextEvent(Display* d, std::chrono::steady_clock::time_point end, XEvent& e) {
  while (XPending(d) == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
  }
  XNextEvent(d, &e);
  return true;
}

void AnswerRequest(Display* d, const XSelectionRequestEvent& r, const std::string& list) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.time = r.time;
  reply.xselection.property = None;
  if (r.target == A(d, "text/uri-list")) {
    const Atom property = r.property != None ? r.property : r.target;
    XChangeProperty(d, r.requestor, property, r.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list.data()),
                    static_cast<int>(list.size()));
    reply.xselection.property = property;
  }
  XSendEvent(d, r.requestor, False, NoEventMask, &reply);
  XFlush(d);
}

int Drop(Display* d, Window target, int x, int y, int count, char** files) {
  const Window root = DefaultRootWindow(d);
  const Window source = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
  const std::string list = UriList(count, files);
  XSetSelectionOwner(d, A(d, "XdndSelection"), source, CurrentTime);
  int rx = 0, ry = 0;
  Window child;
  XTranslateCoordinates(d, target, root, x, y, &rx, &ry, &child);
  SendMessage(d, target, A(d, "XdndEnter"), static_cast<long>(source), kXdndVersion << 24,
              static_cast<long>(A(d, "text/uri-list")), 0, 0);
  SendMessage(d, target, A(d, "XdndPosition"), static_cast<long>(source), 0,
              (static_cast<long>(rx) << 16) | ry, CurrentTime,
              static_cast<long>(A(d, "XdndActionCopy")));
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  bool dropped = false;
  for (XEvent e; NextEvent(d, end, e);) {
    if (e.type == SelectionRequest) {
      AnswerRequest(d, e.xselectionrequest, list);
    } else if (e.type == ClientMessage && e.xclient.message_type == A(d, "XdndStatus")) {
      if (dropped) continue;
      if ((e.xclient.data.l[1] & 1) == 0) {
        std::fprintf(stderr, "x_desktop: the window does not take text/uri-list\n");
        return 1;
      }
      SendMessage(d, target, A(d, "XdndDrop"), static_cast<long>(source), 0, CurrentTime, 0, 0);
      dropped = true;
    } else if (e.type == ClientMessage && e.xclient.message_type == A(d, "XdndFinished")) {
      return 0;
    }
  }
  std::fprintf(stderr, "x_desktop: the window %s\n",
               dropped ? "never finished the drop" : "never answered the drag");
  return 1;
}

using Clock = std::chrono::steady_clock;

// The window's unmap or destruction, and the process's end (a pidfd turns
// readable then, before anyone reaps it), each timed as it is seen.
int Gone(Display* d, Window window, int pid) {
  XSelectInput(d, window, StructureNotifyMask);
  XSync(d, False);
  const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (process < 0) {
    std::fprintf(stderr, "x_desktop: no process %d\n", pid);
    return 1;
  }
  const auto end = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
  Clock::time_point windowGone{}, processGone{};
  bool window_seen = false, process_seen = false;
  while ((!window_seen || !process_seen) && Clock::now() < end) {
    pollfd p[2] = {{ConnectionNumber(d), POLLIN, 0}, {process, POLLIN, 0}};
    poll(p, process_seen ? 1 : 2, 1);
    if (!process_seen && (p[1].revents & POLLIN) != 0) {
      process_seen = true;
      processGone = Clock::now();
    }
    while (!window_seen && XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == UnmapNotify || e.type == DestroyNotify) {
        window_seen = true;
        windowGone = Clock::now();
      }
    }
    if (process_seen && !window_seen && XPending(d) == 0) {
      window_seen = true;  // the server takes a dead client's windows away
      windowGone = processGone;
    }
  }
  if (!window_seen || !process_seen) {
    std::fprintf(stderr, "x_desktop: %s still there\n",
                 process_seen ? "the window is" : "the process is");
    return 1;
  }
  const auto outlived =
      std::chrono::duration_cast<std::chrono::microseconds>(processGone - windowGone).count();
  std::printf("%.1f\n", outlived > 0 ? outlived / 1000.0 : 0.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
  const bool drop = argc >= 6 && std::strcmp(argv[1], "drop") == 0;
  const bool gone = argc == 4 && std::strcmp(argv[1], "gone") == 0;
  if (!close && !drop && !gone) {
    std::fprintf(stderr,
                 "usage: x_desktop close WINDOW | drop WINDOW X Y FILE... | gone WINDOW PID\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "x_desktop: cannot open the display\n");
    return 1;
  }
  const Window target = std::strtoul(argv[2], nullptr, 0);
  if (close) {
    SendMessage(d, target, A(d, "WM_PROTOCOLS"), static_cast<long>(A(d, "WM_DELETE_WINDOW")),
                CurrentTime, 0, 0, 0);
    XCloseDisplay(d);
    return 0;
  }
  if (gone) {
    const int status = Gone(d, target, std::atoi(argv[3]));
    XCloseDisplay(d);
    return status;
  }
  const int status = Drop(d, target, std::atoi(argv[3]), std::atoi(argv[4]), argc - 5, argv + 5);
  XCloseDisplay(d);
  return status;
}
