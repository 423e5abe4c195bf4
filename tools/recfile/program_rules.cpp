/*
 * Recognises a few known files from their declarations and applies the rules that go with them.
 * RecogniseFile comes first: its KnownFile answer is what the other functions take to choose their
 * rules. RefusedValues also leans on it for safety of lookup, since a reports file has been found
 * to have the fields it reads unconditionally. The value lists drive both the check and the
 * wording of a refusal, so a changed list alters both.
 */
#include "tools/recfile/program_rules.h"

#include <algorithm>

namespace recfile {
namespace {

struct ValueList {
  const char* field;
  std::vector<std::string> values;
};

// The report definitions' fixed lists, as the definition form stores them.
const std::vector<ValueList>& ReportValueLists() {
  // Order matters: a record with several faults is refused for the first in this order, and
  // OUTPUTPORT and DRANGEYORN stand before the fields that depend on them.
  static const std::vector<ValueList> lists = {
      {"PARPORT", {"LPT1", "LPT2", "LPT3"}},
      {"OUTPUTPORT", {"PAR", "SER"}},
      {"SERPORT", {"COM1", "COM2"}},
      {"BAUDRATE", {"1200", "2400", "4800", "9600"}},
      {"DATABITS", {"8", "7", "6", "5"}},
      {"PARITY", {"N", "E", "O"}},
      {"STOPBITS", {"1", "2"}},
      {"DRANGEYORN", {"Y", "N"}},
      {"DATETYPE", {"D1", "D2", "D5", "D6"}},
  };
  return lists;
}

const char* const kSerialFields[] = {"SERPORT", "BAUDRATE", "DATABITS", "PARITY", "STOPBITS"};

// Looks at names alone, not at types or at further fields, so a declaration with extra fields
// still matches.
bool HasFields(const store::FileDecl& decl, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (!store::FindField(decl, name)) return false;
  }
  return true;
}

std::string Joined(const std::vector<std::string>& values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    // The last value is joined with " or " and those between with a comma: LPT1, LPT2, LPT3
    // becomes "LPT1, LPT2 or LPT3", and a single value stands alone.
    out += (i == 0 ? "" : i + 1 == values.size() ? " or " : ", ") + values[i];
  }
  return out;
}

}  // namespace

KnownFile RecogniseFile(const store::FileDecl& decl) {
  if (decl.prefix == "TAP" && HasFields(decl, {"DATE", "CATEGORY"})) return KnownFile::kTapes;
  if (decl.prefix == "CAT" && HasFields(decl, {"CATEGORY"})) return KnownFile::kCategory;
  if (decl.prefix == "NAM" && HasFields(decl, {"NAME"})) return KnownFile::kName;
  if (decl.prefix == "RWS" &&
      HasFields(decl, {"PARPORT", "OUTPUTPORT", "DRANGEYORN", "START_DATE", "END_DATE"})) {
    return KnownFile::kReports;
  }
  return KnownFile::kNone;
}

bool IsDateField(KnownFile file, const store::FieldDecl& field) {
  // The name is not enough: a DATE field of another type is not treated as a day number.
  if (field.type != store::FieldType::kLong) return false;
  if (file == KnownFile::kTapes) return field.name == "DATE";
  if (file == KnownFile::kReports) return field.name == "START_DATE" || field.name == "END_DATE";
  return false;
}

std::optional<long> MostRecords(KnownFile file) {
  if (file == KnownFile::kName) return 1;
  return std::nullopt;
}

std::string RefusedValues(KnownFile file, const store::FileDecl& decl,
                          const std::vector<std::string>& trimmed_fields) {
  if (file != KnownFile::kReports) return "";
  // The position of a field in the declaration is its index in trimmed_fields, so both must
  // describe the same record. The result of FindField is used unchecked; names passed here must be
  // known to exist.
  auto value = [&](const char* name) -> const std::string& {
    return trimmed_fields[*store::FindField(decl, name)];
  };
  const bool parallel = value("OUTPUTPORT") == "PAR";
  for (const ValueList& list : ReportValueLists()) {
    // Recognition does not require the serial fields or DATETYPE, so a declaration may lack them.
    if (!store::FindField(decl, list.field)) continue;
    const std::string& text = value(list.field);
    const bool serial = std::find(std::begin(kSerialFields), std::end(kSerialFields),
                                  std::string(list.field)) != std::end(kSerialFields);
    if (serial && parallel) {
      if (!text.empty()) {
        return std::string(list.field) + " must be blank when OUTPUTPORT is PAR";
      }
      continue;
    }
    if (std::string(list.field) == "DATETYPE" && value("DRANGEYORN") == "N") {
      if (!text.empty()) return "DATETYPE must be blank when DRANGEYORN is N";
      continue;
    }
    // A serial setting or the date format may be left blank; the rest must be chosen.
    if (text.empty() && (serial || std::string(list.field) == "DATETYPE")) continue;
    // With OUTPUTPORT at SER, a BAUDRATE of 300 gives "BAUDRATE is '300'; the program takes 1200,
    // 2400, 4800 or 9600". An empty PARPORT is refused here too, even for serial output.
    if (std::find(list.values.begin(), list.values.end(), text) == list.values.end()) {
      return std::string(list.field) + " is '" + text + "'; the program takes " +
             Joined(list.values);
    }
  }
  return "";
}

}  // namespace recfile
