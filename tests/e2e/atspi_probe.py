"""What the program shows a screen reader, read through the accessibility bus
(AT-SPI) for the display walk's driver (display_test.sh).

Usage: /usr/bin/python3 atspi_probe.py serve
One question a line on stdin, "PID TITLE<TAB>COMMAND ARGS..." (TITLE the
start of the main window's title); the answer's lines on stdout, then
"end STATUS": 0 answered, 1 not (yet) there, 3 the probe failed (a bad question among them).

  rows            the list's row count
  cell ROW COL    a cell's text
  focus           the creation-order index of the control with the keyboard
                  focus, -1 when none has it
  box TITLE       the text of a box with that title
  controls        left, top, width, height (client coordinates) and caption
                  of the controls in creation order
Texts are on one line: line breaks as the characters \\r\\n, tabs as \\t.
"""

import sys
import traceback

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


class NotThere(Exception):
    """What was asked for is not (yet) on the bus: status 1."""


def children(accessible):
    return [accessible.get_child_at_index(i) for i in range(accessible.get_child_count())]


def application(pid):
    desktop = Atspi.get_desktop(0)
    # Without a main loop the registry's news of applications coming and going
    # is never read: ask afresh.
    desktop.clear_cache()
    for app in children(desktop):
        try:
            if app is not None and app.get_process_id() == pid:
                # A cached name or child list would go stale as the program
                # changes them: every question reads the program itself.
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        except GLib.Error:
            continue  # a program that just ended
    raise NotThere(f"no application of pid {pid} on the accessibility bus")


def top_level(pid, roles, named):
    for window in children(application(pid)):
        if window is not None and window.get_role() in roles and named(window.get_name()):
            return window
    raise NotThere("no such window")


def main_window(pid, title):
    return top_level(
        pid, (Atspi.Role.FILLER, Atspi.Role.FRAME, Atspi.Role.WINDOW), lambda n: n.startswith(title)
    )


def box(pid, title):
    return top_level(pid, (Atspi.Role.DIALOG, Atspi.Role.ALERT), lambda n: n == title)


def one_line(text):
    """The text on one line, written as the Windows program's probe writes it:
    the widgets break lines with \\n where the Windows controls have \\r\\n."""
    return text.replace("\r", "\\r").replace("\n", "\\r\\n").replace("\t", "\\t")


def number_list(window):
    for control in children(window):
        if control.get_role() == Atspi.Role.TABLE:
            return control
    raise NotThere("no list in the window")


def text_of(accessible):
    return Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible))


def caption(control):
    """The control's own text, as the Windows program's window text gives it."""
    role = control.get_role()
    if role in (Atspi.Role.TEXT, Atspi.Role.ENTRY):
        return text_of(control)
    if role == Atspi.Role.TABLE:
        return ""  # its name is for screen readers; it shows none
    return control.get_name()


def extents(accessible):
    return Atspi.Component.get_extents(accessible, Atspi.CoordType.SCREEN)


def answer(pid, title, words):
    command, args = words[0], words[1:]
    if command == "rows":
        return [str(Atspi.Table.get_n_rows(number_list(main_window(pid, title))))]
    if command == "cell":
        table = number_list(main_window(pid, title))
        row, column = int(args[0]), int(args[1])
        if row >= Atspi.Table.get_n_rows(table):
            raise NotThere(f"no row {row}")
        return [one_line(Atspi.Table.get_accessible_at(table, row, column).get_name())]
    if command == "focus":
        for index, control in enumerate(children(main_window(pid, title))):
            if control.get_state_set().contains(Atspi.StateType.FOCUSED):
                return [str(index)]
        return ["-1"]
    if command == "box":
        # The box's words are its one label with text; its buttons are
        # push buttons of their own.
        texts = [
            c.get_name() for c in children(box(pid, " ".join(args))) if c.get_role() == Atspi.Role.LABEL
        ]
        texts = [t for t in texts if t]
        if len(texts) != 1:
            raise NotThere(f"the box shows {len(texts)} texts")
        return [one_line(texts[0])]
    if command == "controls":
        window = main_window(pid, title)
        origin = extents(window)
        lines = []
        for control in children(window):
            place = extents(control)
            lines.append(
                "\t".join(
                    [
                        str(place.x - origin.x),
                        str(place.y - origin.y),
                        str(place.width),
                        str(place.height),
                        one_line(caption(control)),
                    ]
                )
            )
        return lines
    if command == "tree":  # for a developer looking at what is there
        lines = []

        def walk(accessible, depth):
            lines.append(
                "  " * depth
                + f"{accessible.get_role_name()} {accessible.get_name()!r} "
                + f"{accessible.get_description()!r}"
            )
            for child in children(accessible):
                if child is not None:
                    walk(child, depth + 1)

        walk(application(pid), 0)
        return lines
    raise ValueError(f"unknown question '{command}'")


def serve():
    for line in sys.stdin:
        head, _, question = line.rstrip("\n").partition("\t")
        pid, _, title = head.partition(" ")
        status = 0
        try:
            for text in answer(int(pid), title, question.split(" ")):
                print(text)
        except (NotThere, GLib.Error) as error:
            print(f"atspi_probe: {error}", file=sys.stderr)
            status = 1
        except Exception:  # noqa: BLE001  the walk goes on to say what it was asking
            traceback.print_exc()
            status = 3
        print(f"end {status}", flush=True)


if __name__ == "__main__":
    if sys.argv[1:] != ["serve"]:
        sys.exit(__doc__)
    serve()
