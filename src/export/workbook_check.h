// A finished workbook checked as a file before it takes the chosen name: the library
// that writes it does not check its own temporary files, so a full disk can leave a
// well-formed archive of empty or cut parts.
#pragma once

#include <cstddef>

namespace exports {

// True when the .xlsx file open at `descriptor` is whole: its archive's directory is
// complete; every part the workbook lists in [Content_Types].xml is in it; every part
// unpacks to its recorded size and checksum and, when XML, closes its first element;
// and the sheet holds its row number `lastRow` (as the sheet counts, from 1).
bool WorkbookIsWhole(int descriptor, std::size_t lastRow);

} // namespace exports
