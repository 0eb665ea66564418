/* xdnd-drop: drops files on an X window with the XDND protocol, as a file
   manager would. Wine hands such a drop to the Windows window under the
   point as WM_DROPFILES (or to its OLE drop target), so tests can drop files
   on the Windows program without a file manager.

   Usage: xdnd-drop [--probe] WINDOW-ID X Y FILE...   (X Y relative to the window)
   Prints whether the target accepted, then "finished" or "no answer".
   With --probe the drag only hovers: once the target answers it leaves
   without dropping, which shows that the window takes input again.
   Build: cc -O1 -D_POSIX_C_SOURCE=200809L xdnd_drop.c -lX11 -o xdnd-drop */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

static Atom A(Display* d, const char* n) { return XInternAtom(d, n, False); }

static void Send(Display* d, Window target, Window source, Atom type, long l1, long l2, long l3,
                 long l4) {
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.display = d;
  e.xclient.window = target;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)source;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(d, target, False, NoEventMask, &e);
  XFlush(d);
}

static double Now(void) {
  struct timeval tv;
  gettimeofday(&tv, NULL);
  return tv.tv_sec + tv.tv_usec / 1e6;
}

int main(int argc, char** argv) {
  int probe = argc > 1 && strcmp(argv[1], "--probe") == 0;
  if (probe) {
    --argc;
    ++argv;
  }
  if (argc < 5) {
    fprintf(stderr, "usage: xdnd-drop [--probe] WINDOW X Y FILE...\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  Window target = (Window)strtoul(argv[1], NULL, 0);
  int x = atoi(argv[2]), y = atoi(argv[3]);
  char uris[65536] = "";
  for (int i = 4; i < argc; ++i) {
    strcat(uris, "file://");
    strcat(uris, argv[i]);
    strcat(uris, "\r\n");
  }
  Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom selection = A(d, "XdndSelection"), uriList = A(d, "text/uri-list");
  XSetSelectionOwner(d, selection, source, CurrentTime);
  int rx, ry;
  Window child;
  XTranslateCoordinates(d, target, DefaultRootWindow(d), x, y, &rx, &ry, &child);
  Send(d, target, source, A(d, "XdndEnter"), 5L << 24, (long)uriList, 0, 0);
  Send(d, target, source, A(d, "XdndPosition"), 0, ((long)rx << 16) | ry, CurrentTime,
       (long)A(d, "XdndActionCopy"));
  int dropped = 0, finished = 0;
  double deadline = Now() + 10;
  while (!finished && Now() < deadline) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == SelectionRequest) {
        XSelectionRequestEvent* r = &e.xselectionrequest;
        XEvent reply;
        memset(&reply, 0, sizeof reply);
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r->requestor;
        reply.xselection.selection = r->selection;
        reply.xselection.target = r->target;
        reply.xselection.time = r->time;
        reply.xselection.property = None;
        if (r->target == uriList) {
          XChangeProperty(d, r->requestor, r->property, uriList, 8, PropModeReplace,
                          (unsigned char*)uris, (int)strlen(uris));
          reply.xselection.property = r->property;
        }
        XSendEvent(d, r->requestor, False, NoEventMask, &reply);
        XFlush(d);
      } else if (e.type == ClientMessage) {
        const char* name = XGetAtomName(d, e.xclient.message_type);
        if (strcmp(name, "XdndStatus") == 0 && !dropped) {
          printf("status: %s\n", (e.xclient.data.l[1] & 1) ? "accepted" : "refused");
          if (probe) {
            Send(d, target, source, A(d, "XdndLeave"), 0, 0, 0, 0);
            finished = 1;
            break;
          }
          Send(d, target, source, A(d, "XdndDrop"), 0, CurrentTime, 0, 0);
          dropped = 1;
        } else if (strcmp(name, "XdndFinished") == 0) {
          finished = 1;
        }
      }
    }
    struct timespec ts = {0, 10000000};
    nanosleep(&ts, NULL);
  }
  printf("%s\n", finished ? "finished" : "no answer");
  XCloseDisplay(d);
  return finished ? 0 : 1;
}
