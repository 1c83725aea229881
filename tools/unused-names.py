#!/usr/bin/env python3
"""Lists the names the platform layer declares but the program never uses.

A name is every function, method, class or struct, enumerator, constant, global
variable, #define macro, typedef and using alias declared in a header under
platform/. It is used when the program (platform/, store/, monitor/, onvif/ without
onvif/generated, ui/ and res/) names it anywhere outside the places that declare or
define it. Tests do not count: the layer holds what the program needs, so a name that
only a test calls is unused, and the test goes through what the program calls instead.

How names are matched:
  - Comments, string and character literals are removed first; matching is on whole
    identifiers, case-sensitive.
  - Declarations and definitions never count as uses: the header declaration itself,
    an out-of-line definition (`CWnd::MoveWindow(...) {`, a free function defined at
    namespace scope), a forward declaration (`class CDC;`) and a redeclaration
    (`extern int x;`).
  - A method declared in a class of the program that does not derive from the platform
    class declaring the same name is that class's own method, not a use. A declaration
    in a derived class (an override) is a use: the layer calls it through its virtual
    dispatch, just as CWnd::WindowProc calling OnSize uses OnSize.
  - Constructors, destructors and operators are not listed: the compiler calls them.
    Neither are the layer's own methods marked override (Qt calls its event handlers;
    an override of the layer's virtual adds no name of its own), nor data members.
  - A name written only inside a string does not count: the layer has no Qt slot that
    is called by its name, and one added later shows up here until the layer uses it.
  - Calls through an object (`x.Name`, `p->Name`) are matched by name alone: a call of
    one class's Name keeps every platform class's Name.

Prints `file:line name` for each unused name and exits 1, or prints nothing and exits 0.
Run from anywhere: paths are taken relative to the repository holding this script.
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LAYER = "platform"
PROGRAM = ["platform", "store", "monitor", "onvif", "ui", "res"]
EXCLUDED = [os.path.join("onvif", "generated")]
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".cxx", ".inc")

KEYWORDS = set("""
alignas alignof auto bool break case catch char char8_t char16_t char32_t class const
consteval constexpr constinit const_cast continue co_await co_return co_yield decltype
default delete do double dynamic_cast else enum explicit export extern false final float
for friend goto if inline int long mutable namespace new noexcept nullptr operator
override private protected public register reinterpret_cast return short signed sizeof
static static_assert static_cast struct switch template this thread_local throw true try
typedef typeid typename union unsigned using virtual void volatile wchar_t while
""".split())

TOKEN_RE = re.compile(
    r"""(?P<id>[A-Za-z_]\w*)|(?P<num>\.?\d(?:[\w.']|[eEpP][+-])*)|(?P<op>::|->|\S)""")


class Tok:
    __slots__ = ("text", "line", "kind", "pp")

    def __init__(self, text, line, kind, pp):
        self.text, self.line, self.kind, self.pp = text, line, kind, pp


def strip_literals(src):
    """Blanks comments, string and character literals, keeping line breaks."""
    out = []
    i, n = 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith("//", i):
            j = src.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * src.count("\n", i, j) or " ")
            i = j
        elif c == "R" and src.startswith('R"', i) and (i == 0 or not (src[i - 1].isalnum() or src[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', src[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = src.find(")" + m.group(1) + '"', i)
            end = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + "\n" * src.count("\n", i, end))
            i = end
        elif c in "\"'":
            if c == "'" and i > 0 and src[i - 1].isalnum():  # digit separator
                i += 1
                continue
            j = i + 1
            while j < n and src[j] != c and src[j] != "\n":
                j += 2 if src[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def tokenize(src):
    toks = []
    text = strip_literals(src)
    for lineno, line in enumerate(text.split("\n"), 1):
        pp = line.lstrip().startswith("#")
        for m in TOKEN_RE.finditer(line):
            kind = "id" if m.group("id") else ("num" if m.group("num") else "op")
            toks.append(Tok(m.group(0), lineno, kind, pp))
    return toks


def join_continued(src):
    # Keep line numbers: a continued directive's following lines keep the '#' mark.
    lines = src.split("\n")
    for i in range(len(lines) - 1):
        if lines[i].rstrip().endswith("\\") and lines[i].lstrip().startswith("#"):
            lines[i + 1] = "#" + lines[i + 1]
            lines[i] = lines[i].rstrip()[:-1]
    return "\n".join(lines)


def read_tokens(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return tokenize(join_continued(f.read()))


def match_close(toks, i, open_, close):
    depth = 0
    for j in range(i, len(toks)):
        if toks[j].pp:
            continue
        if toks[j].text == open_:
            depth += 1
        elif toks[j].text == close:
            depth -= 1
            if depth == 0:
                return j
    return len(toks) - 1


class Decl:
    def __init__(self, name, kind, path, line, cls):
        self.name, self.kind, self.path, self.line, self.cls = name, kind, path, line, cls


class FileInfo:
    def __init__(self, path, toks):
        self.path = path
        self.toks = toks
        self.decls = []          # Decl
        self.sites = {}          # token index -> class name (or "" at namespace scope)
        self.bases = {}          # class -> [bases]


def declarator_name(toks, stmt):
    """The declared name of a function declaration statement, or None."""
    depth = 0
    for k, i in enumerate(stmt):
        t = toks[i].text
        if t == "<":
            depth += 1
        elif t == ">" and depth:
            depth -= 1
        elif t == "(" and depth == 0:
            if k == 0:
                return None
            prev = toks[stmt[k - 1]]
            if prev.kind != "id" or prev.text in KEYWORDS:
                return None
            if k >= 2 and toks[stmt[k - 2]].text in ("~", "operator"):
                return None
            if k == 1:
                return None  # a macro call such as Q_DECLARE_METATYPE(X)
            return stmt[k - 1]
    return None


def parse_file(path, toks, header):
    """Finds declarations (headers) and the declaration/definition sites of names."""
    info = FileInfo(path, toks)
    n = len(toks)

    # Macros
    i = 0
    while i < n:
        t = toks[i]
        if t.pp and t.text == "#" and i + 2 < n and toks[i + 1].text == "define" and toks[i + 1].line == t.line:
            name = toks[i + 2]
            info.sites[i + 2] = ""
            if header:
                info.decls.append(Decl(name.text, "macro", path, name.line, ""))
        i += 1

    code = [i for i in range(n) if not toks[i].pp]

    def record(idx, kind, cls, declare=True):
        info.sites[idx] = cls
        if header and declare:
            info.decls.append(Decl(toks[idx].text, kind, path, toks[idx].line, cls))

    # scope stack entries: ("ns"|"class", name); for each open class body, the statement
    # it belongs to when that goes on after the body ("typedef struct {...} NAME;").
    stack = [("ns", "")]
    pending = []
    stmt = []
    p = 0
    while p < len(code):
        i = code[p]
        t = toks[i].text
        scope = stack[-1]
        cls = scope[1] if scope[0] == "class" else ""
        if t in ("public", "private", "protected", "signals", "slots", "Q_SLOTS", "Q_SIGNALS") and \
                p + 1 < len(code) and toks[code[p + 1]].text == ":" and not stmt:
            p += 2
            continue
        if not stmt and t in ("Q_OBJECT", "Q_GADGET"):
            p += 1
            continue
        if t == "}":
            if stack[-1][0] == "class" and len(stack) > 1:
                stack.pop()
                # the rest of "struct {...} name;" continues in the enclosing scope
                stmt = pending.pop() if pending else []
                if stmt:
                    stmt.append(-1)  # marks the closed body
                p += 1
                continue
            if len(stack) > 1:
                stack.pop()
            stmt = []
            p += 1
            continue
        if t == ";":
            finish_statement(toks, stmt, cls, record, info)
            stmt = []
            p += 1
            continue
        if t == "{":
            # A template head says nothing about what the body declares, and its
            # default arguments ("= const T&") must not make a class look like a value.
            stmt = strip_template_head(toks, stmt)
            words = [toks[k].text for k in stmt if k >= 0]
            if words[:1] == ["namespace"] or (words[:1] == ["extern"] and len(words) <= 2):
                stack.append(("ns", ""))
                stmt = []
                p += 1
                continue
            has_paren = "(" in words
            if "enum" in words and not has_paren:
                j = stmt.index(next(k for k in stmt if toks[k].text == "enum"))
                names = [k for k in stmt[j + 1:] if toks[k].kind == "id" and toks[k].text not in ("class", "struct")]
                if names:
                    record(names[0], "enum", cls)
                close = match_close(toks, i, "{", "}")
                # enumerators: identifiers after '{' or ',' at depth 1
                depth = 0
                expect = True
                for k in range(i, close + 1):
                    tt = toks[k]
                    if tt.pp:
                        continue
                    if tt.text in "({[":
                        depth += 1
                        if tt.text == "{" and depth == 1:
                            expect = True
                        continue
                    if tt.text in ")}]":
                        depth -= 1
                        continue
                    if depth == 1 and tt.text == ",":
                        expect = True
                        continue
                    if depth == 1 and expect and tt.kind == "id":
                        record(k, "enumerator", cls)
                        expect = False
                while p < len(code) and code[p] <= close:
                    p += 1
                stmt = [k for k in stmt] + [-1]
                continue
            klass = None
            if not has_paren:
                for key in ("class", "struct", "union"):
                    if key in words:
                        klass = key
                        break
            if klass and "=" not in words:
                j = words.index(klass)
                ids = [stmt[k] for k in range(j + 1, len(stmt))
                       if stmt[k] >= 0 and toks[stmt[k]].kind == "id" and toks[stmt[k]].text not in ("final", "alignas")]
                name = ""
                if ids and (words[j + 1:j + 2] != [":"]):
                    name = toks[ids[0]].text
                    record(ids[0], "class", cls)
                    if ":" in words[j + 1:]:
                        c = words.index(":", j + 1)
                        info.bases[name] = [w for w in words[c + 1:]
                                            if w not in ("public", "private", "protected", "virtual", ",", "<", ">", "::")]
                pending.append(stmt if words[:1] == ["typedef"] or not name else [])
                stack.append(("class", name or cls))
                stmt = []
                p += 1
                continue
            if has_paren and "=" not in words_before_parameters(words):
                # A function body, possibly after a constructor's initializer list.
                close_paren = None
                depth = 0
                for k in stmt:
                    if k < 0:
                        continue
                    if toks[k].text == "(":
                        depth += 1
                    elif toks[k].text == ")":
                        depth -= 1
                        if depth == 0 and close_paren is None:
                            close_paren = k
                after = [toks[k].text for k in stmt if k > (close_paren or 0)]
                prev = toks[stmt[-1]].text if stmt and stmt[-1] >= 0 else ""
                in_init = ":" in after
                if in_init and (toks[stmt[-1]].kind == "id" or prev == ">") and after[-1:] != [")"]:
                    # member{value} in an initializer list
                    close = match_close(toks, i, "{", "}")
                    while p < len(code) and code[p] <= close:
                        p += 1
                    stmt.append(close)
                    continue
                function_definition(toks, stmt, cls, record, info)
                close = match_close(toks, i, "{", "}")
                while p < len(code) and code[p] <= close:
                    p += 1
                stmt = []
                continue
            # a braced initializer
            close = match_close(toks, i, "{", "}")
            while p < len(code) and code[p] <= close:
                p += 1
            stmt.append(close)
            continue
        if stack[-1][0] in ("ns", "class"):
            stmt.append(i)
        p += 1
    return info


def words_before_parameters(words):
    """The words of a declaration before its parameter list; an operator's own
    symbols ("operator==") belong to its name, not to an initializer."""
    if "operator" in words:
        return words[:words.index("operator")]
    return words[:words.index("(")]


def strip_template_head(toks, stmt):
    s = [k for k in stmt if k >= 0] if stmt and stmt[-1] != -1 else stmt
    while s and s[0] >= 0 and toks[s[0]].text == "template":
        depth = 0
        for q, k in enumerate(s):
            if k < 0:
                continue
            if toks[k].text == "<":
                depth += 1
            elif toks[k].text == ">":
                depth -= 1
                if depth == 0:
                    s = s[q + 1:]
                    break
        else:
            return []
    return s


def qualified_owner(toks, idx):
    """For a name written X::Name, the class X (else "")."""
    if idx >= 2 and toks[idx - 1].text == "::" and toks[idx - 2].kind == "id":
        return toks[idx - 2].text
    return ""


def function_definition(toks, stmt, cls, record, info):
    stmt = strip_template_head(toks, stmt)
    idx = declarator_name(toks, stmt)
    if idx is None:
        return
    owner = qualified_owner(toks, idx) or cls
    record(idx, "override" if is_override(toks, stmt) else "function", owner)


def is_override(toks, stmt):
    return any(k >= 0 and toks[k].text == "override" for k in stmt)


def finish_statement(toks, stmt, cls, record, info):
    stmt = strip_template_head(toks, stmt)
    real = [k for k in stmt if k >= 0]
    if not real:
        return
    words = [toks[k].text for k in real]
    first = words[0]
    if first in ("friend", "static_assert"):
        return
    if first == "using":
        if len(words) >= 3 and words[2] == "=":
            record(real[1], "alias", cls)
        return
    if first == "typedef":
        for q in range(len(words) - 2):
            if words[q] == "(" and words[q + 1] == "*":
                record(real[q + 2], "typedef", cls)
                return
        ids = [k for k in real if toks[k].kind == "id" and toks[k].text not in KEYWORDS]
        if ids:
            # typedef A B, *C;  -> B and C
            names = []
            depth = 0
            for q, k in enumerate(real):
                t = toks[k].text
                if t in "<([":
                    depth += 1
                elif t in ">)]":
                    depth -= 1
                elif depth == 0 and (t == "," or q == len(real) - 1):
                    last = real[q] if t != "," else real[q - 1]
                    if toks[last].kind == "id":
                        names.append(last)
            for k in names or ids[-1:]:
                record(k, "typedef", cls)
        return
    if first in ("class", "struct", "union", "enum") and len(words) <= 3 and "{" not in words:
        # forward declaration: not a use
        info.sites[real[-1]] = cls
        return
    if -1 in stmt and any(w in ("class", "struct", "union", "enum") for w in words[:2]):
        # struct {...} name; declares a variable or member: not listed
        return
    if "(" in words and "=" not in words_before_parameters(words):
        idx = declarator_name(toks, stmt)
        if idx is None:
            return
        owner = qualified_owner(toks, idx) or cls
        record(idx, "override" if is_override(toks, stmt) else "function", owner)
        return
    # variables and constants
    const = any(w in ("const", "constexpr", "extern", "static", "inline") for w in words)
    if not const and cls:
        return  # a data member
    depth = 0
    name = None
    for k in real:
        t = toks[k].text
        if t in "<([":
            depth += 1
        elif t in ">)]":
            depth -= 1
        elif depth == 0 and t in ("=", "[", ","):
            break
        elif toks[k].kind == "id" and t not in KEYWORDS:
            name = k
    if name is not None:
        owner = qualified_owner(toks, name) or cls
        if first == "extern" or owner != cls:
            info.sites[name] = owner  # redeclaration or out-of-line definition
            if first == "extern" and info.path.endswith(".h"):
                record(name, "variable", cls)
            return
        record(name, "constant" if const else "variable", cls)


def program_files():
    for top in PROGRAM:
        base = os.path.join(ROOT, top)
        for dirpath, dirnames, filenames in os.walk(base):
            rel = os.path.relpath(dirpath, ROOT)
            if any(rel == e or rel.startswith(e + os.sep) for e in EXCLUDED):
                dirnames[:] = []
                continue
            dirnames.sort()
            for f in sorted(filenames):
                if f.endswith(SOURCE_EXT):
                    yield os.path.join(dirpath, f)


def derives(cls, base, bases, seen=None):
    if cls == base:
        return True
    seen = seen or set()
    if cls in seen:
        return False
    seen.add(cls)
    return any(derives(b, base, bases, seen) for b in bases.get(cls, []))


def main():
    infos = []
    for path in program_files():
        rel = os.path.relpath(path, ROOT)
        header = rel.startswith(LAYER + os.sep) and path.endswith((".h", ".hpp"))
        infos.append(parse_file(rel, read_tokens(path), header))

    bases = {}
    for info in infos:
        bases.update(info.bases)
    declared = {}
    for info in infos:
        for d in info.decls:
            # Constructors, and overrides of Qt's virtuals, are called implicitly; an
            # override of the layer's own virtual keeps nothing the base does not.
            if (d.kind == "function" and d.name == d.cls) or d.kind == "override":
                continue
            declared.setdefault(d.name, []).append(d)
    layer_classes = {d.name for ds in declared.values() for d in ds if d.kind == "class"}

    used = set()
    for info in infos:
        for idx, tok in enumerate(info.toks):
            if tok.kind != "id" or tok.text not in declared or tok.text in used:
                continue
            if idx in info.sites:
                owner = info.sites[idx]
                # A declaration in a class that derives from the declaring platform class
                # (an override) is a use; any other declaration or definition is not.
                if not owner or owner in layer_classes or not any(
                        d.cls and derives(owner, d.cls, bases) for d in declared[tok.text]):
                    continue
            used.add(tok.text)

    unused = []
    for name, ds in declared.items():
        if name in used:
            continue
        d = min(ds, key=lambda d: (d.path, d.line))
        unused.append((d.path, d.line, name))
    for path, line, name in sorted(set(unused)):
        print(f"{path}:{line} {name}")
    return 1 if unused else 0


if __name__ == "__main__":
    sys.exit(main())
