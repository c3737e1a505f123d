#pragma once
// `gasbound data`: tools for content authors.
//   data check [DIR]          loads the four tables from DIR (default: the game's assets/Data)
//                             the way the game does; prints every failure with its file and
//                             record number (RowIndex) and returns 1, else 0.
//   data dump FILE [--raw]    prints every record the table reader delivers (after its blank
//                             and comment filter), or with --raw every record of the CSV
//                             reader, as one JSON array of cells per line.
// Unreadable input gives a message on `err` and 2.
#include <iosfwd>
#include <string>

namespace gb::app {

int RunDataCheck(const std::string& dir, std::ostream& out, std::ostream& err);
int RunDataDump(const std::string& file, bool raw, const std::string& encoding, std::ostream& out, std::ostream& err);

}  // namespace gb::app
