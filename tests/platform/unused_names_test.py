#!/usr/bin/env python3
"""The unused-names script over a small layer of its own: members of class templates
(with default template arguments) and names declared after a class's inline friend
operators are listed when the program never names them, and kept when it does."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "unused-names.py")

LAYER = """
#pragma once
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
public:
    int GetCount() const { return 0; }
    void SetAt(int i, ARG_TYPE v) { (void)i; (void)v; }
};

class CText {
public:
    friend bool operator==(const CText&, const CText&) { return true; }
    friend bool operator!=(const CText& a, const CText& b) { return !(a == b); }
    int Compare(const char* psz) const;
    int Length() const { return 0; }
};
"""

PROGRAM = """
#include "platform/core/Layer.h"
int Use(const CList<int>& a, const CText& t) { return a.GetCount() + t.Length(); }
"""


class UnusedNames(unittest.TestCase):
    def test_lists_unused_members_of_templates_and_after_friend_operators(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "platform", "core"))
            os.makedirs(os.path.join(root, "store"))
            os.makedirs(os.path.join(root, "tools"))
            script = shutil.copy(SCRIPT, os.path.join(root, "tools"))  # it reads the tree it stands in
            with open(os.path.join(root, "platform", "core", "Layer.h"), "w") as f:
                f.write(LAYER)
            with open(os.path.join(root, "store", "Use.cpp"), "w") as f:
                f.write(PROGRAM)
            run = subprocess.run([sys.executable, script], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1, run.stderr)
            names = sorted(line.split(" ")[1] for line in run.stdout.splitlines())
            self.assertEqual(names, ["Compare", "SetAt"], run.stdout)


if __name__ == "__main__":
    unittest.main()
