#!/usr/bin/env bash
# Control ids live in the dialog templates' headers (res/dlg_<id>_<name>.h). Lists every
# place in ui/, tests/ and the templates themselves that writes a control id as a
# number instead, and fails when there is one. IDOK, IDCANCEL and IDC_STATIC are names
# already; a test's own template names its ids in the test.
set -euo pipefail
cd "$(dirname "$0")/.."

# Calls that take a control id: the window layer's, DDX_* after pDX, and the tests'
# helpers that take a dialog and then an id.
calls='\b(GetDlgItem[A-Za-z]*|SetDlgItem[A-Za-z]*|SubclassDlgItem|CheckDlgButton|IsDlgButtonChecked|CheckRadioButton|SendDlgItemMessage|GetDlgCtrlID)\s*\(\s*[0-9]'
ddx='\bDDX_[A-Za-z]+\s*\(\s*pDX\s*,\s*[0-9]'
helpers='\b(Get|Edit|Type|Text|Click|Items|Checked|Shown|Enabled|Choose|Control|Widget)(<[^>]*>)?\s*\(\s*([A-Za-z_.]*([Dd]lg|auth)|d|\*this)\s*,\s*[0-9]'
# A template item whose id is a number.
items='\{\s*DLG_[A-Z]+\s*,\s*[0-9]'
# A control id named outside the templates' headers.
named='\bIDC_[A-Z0-9_]+\s*=\s*[0-9]'
# A test's alias of a program control written as a number (the program's ids are 1000
# to 1099).
alias='\bk[A-Z][A-Za-z0-9]*\s*=\s*10[0-9][0-9]\b'

status=0
report() { # pattern, files...
    local pattern=$1
    shift
    local found
    found=$(grep -nE "$pattern" "$@" 2>/dev/null || true)
    if [ -n "$found" ]; then
        echo "$found"
        status=1
    fi
}

mapfile -t code < <(find ui tests -name '*.cpp' -o -name '*.h' | sort)
mapfile -t templates < <(find res -name '*.cpp' | sort)
mapfile -t program_tests < <(find tests/ui tests/desktop -name '*.cpp' -o -name '*.h' | sort)

report "$calls|$ddx|$helpers|$items|$named" "${code[@]}"
report "$items" "${templates[@]}"
report "$alias" "${program_tests[@]}"

if [ "$status" -ne 0 ]; then
    echo "control ids written as numbers (name them in res/dlg_<id>_<name>.h)" >&2
fi
exit "$status"
