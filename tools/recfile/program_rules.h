// What the two programs accept in their own files, beyond what the declaration allows: which
// LONG fields are day numbers, which text fields take only a few values, and the links between
// files. A file is recognised by its prefix and declaration; any other file has no such rules.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/store/declaration.h"

namespace recfile {

// Which of the programs' files a declaration is.
enum class KnownFile { kNone, kTapes, kCategory, kName, kReports };

KnownFile RecogniseFile(const store::FileDecl& decl);

// True when the field holds a day number (a date), so that it is written as a date.
bool IsDateField(KnownFile file, const store::FieldDecl& field);

// The most records the file may hold (the church name file holds one), or nullopt.
std::optional<long> MostRecords(KnownFile file);

// Why a record (its fields as trimmed text, in declaration order) is one the programs would not
// take, or "" when they would. Covers values from a fixed list and the rules that tie fields
// together; dates and the links to other files are checked by the caller.
std::string RefusedValues(KnownFile file, const store::FileDecl& decl,
                          const std::vector<std::string>& trimmed_fields);

}  // namespace recfile
