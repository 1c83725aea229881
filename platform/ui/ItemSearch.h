// Where the combo box and the list box put a sorted item and find an exact text.
#pragma once

#include "platform/core/CString.h"

namespace platform {

// Sorted insertion compares bytes with A to Z folded to lower case, as the list boxes
// do; an item goes after the ones that compare equal.
template <class Getter>
int SortedIndex(int count, const CString& text, Getter get)
{
    int i = 0;
    while (i < count && get(i).CompareNoCase(text) <= 0) ++i;
    return i;
}

// Searches the items after nStart and wraps round; -1 when none matches.
template <class Getter>
int FindExactItem(int count, int nStart, const char* find, Getter get)
{
    for (int k = 1; k <= count; ++k) {
        int i = (nStart + k + count) % count;
        if (get(i).CompareNoCase(find) == 0) return i;
    }
    return -1;
}

} // namespace platform
