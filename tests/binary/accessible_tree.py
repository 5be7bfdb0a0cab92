#!/usr/bin/python3
"""What a screen reader learns of a program through AT-SPI.

accessible_tree.py tree NAME    every object of the program: role|name|states|label
accessible_tree.py focus NAME   the object that has the keyboard focus: role|name||label

The label is the name of what labels the object (its caption), as a screen
reader says it before the object.
"""
import re
import signal
import sys
import time

import pyatspi


def find_program(name):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            program = desktop.getChildAtIndex(i)
            if program is not None and program.name == name and program.childCount > 0:
                return program
        time.sleep(0.2)
    sys.exit("no program " + name + " on the accessibility bus")


def states_of(node):
    return ",".join(sorted(pyatspi.stateToString(s) for s in node.getState().getStates()))


def one_line(text):
    # A line break, with the blanks around it, reads as one blank.
    return re.sub(r"\s*\n\s*", " ", text)


def label_of(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets() > 0:
            return one_line(relation.getTarget(0).name)
    return ""


def line_of(node):
    return node.getRoleName() + "|" + one_line(node.name)


def walk(node, visit):
    """Visits the objects on the screen; False from visit ends the walk."""
    if visit(node) is False:
        return False
    for child in node:
        if child is None:
            continue
        # Each question is a round trip to the program: hidden windows, and
        # the items of a closed list, are left out.
        states = child.getState()
        if not states.contains(pyatspi.STATE_SHOWING) or child.getRole() == pyatspi.ROLE_LIST:
            continue
        if walk(child, visit) is False:
            return False
    return True


def main():
    # A bus that never answers must not hold the test up.
    signal.alarm(60)
    mode, name = sys.argv[1], sys.argv[2]
    program = find_program(name)
    if mode == "tree":
        walk(program, lambda node: print(line_of(node) + "|" + states_of(node) + "|" + label_of(node)))
    else:
        focused = []

        def look(node):
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                focused.append(node)
                return False
            return True

        walk(program, look)
        if not focused:
            print("")
            return
        # The item a closed list shows stands for the list: its box is what
        # a screen reader announces.
        node = focused[0]
        ancestor = node.parent
        while ancestor is not None and ancestor.getRole() != pyatspi.ROLE_APPLICATION:
            if ancestor.getRole() == pyatspi.ROLE_COMBO_BOX:
                node = ancestor
                break
            ancestor = ancestor.parent
        print(line_of(node) + "||" + label_of(node))


main()
