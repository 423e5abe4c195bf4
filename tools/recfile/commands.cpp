/*
 * Carries out a recfile command line. Run parses the arguments, finds the command's row in the
 * table from Commands() and holds the operands and options against that row, so the command
 * functions can index options.operands without checking. Info, Verify and Decl take the
 * declaration from the data file itself, Create takes it from a text file, and Rebuild gets an
 * opened file from OpenDescribed. The number a command function returns is handed back by Run as
 * the exit status: 2 when the work could not start, 1 when it ran and found or met something
 * wrong.
 */
#include "tools/recfile/commands.h"

#include <algorithm>
#include <fstream>

#include "platform/store/data_file.h"
#include "platform/store/upgrade.h"
#include "tools/recfile/command_support.h"
#include "tools/recfile/options.h"

#ifndef RECFILE_VERSION
// Used only when the build does not define the macro; --version prints it.
#define RECFILE_VERSION "unknown"
#endif

namespace recfile {
namespace {

using store::FileDecl;
using store::RecordFile;
using store::Status;

// Reports the state without judging it: a key file that must be rebuilt or an unfinished change is
// printed to out and the status is still 0. Verify is the command that turns such findings into
// status 1.
int Info(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = options.operands[0];
  std::optional<store::FileReport> report = InspectDescribed(path, err);
  if (!report) return 2;
  out << store::DeclToText(report->decl);
  out << "records " << report->records << "\n";
  if (report->unfinished_change) out << "state: a change was left unfinished\n";
  // Never opened; it only supplies the key file names through KeyFilePath.
  RecordFile naming(path, report->decl);
  for (size_t k = 0; k < report->keys.size(); ++k) {
    const Status& key = report->keys[k];
    out << "key file " << naming.KeyFilePath(k) << ": "
        << (key.ok() ? "ok" : "must be rebuilt (" + key.detail() + ")") << "\n";
  }
  return 0;
}

// What the header and the key files' headers say is wrong, on err; false when anything is.
bool StateIsSound(const std::string& path, const store::FileReport& report, std::ostream& err) {
  // Does not stop at the first finding, so one run names each key file that is wrong.
  bool good = !report.unfinished_change;
  if (!good) err << "recfile: " << path << ": a change was left unfinished\n";
  RecordFile naming(path, report.decl);
  for (size_t k = 0; k < report.keys.size(); ++k) {
    if (!report.keys[k].ok()) {
      err << "recfile: " << naming.KeyFilePath(k) << ": " << report.keys[k].detail() << "\n";
      good = false;
    }
  }
  return good;
}

// Another station kept its change lock past the store's wait: nothing could be checked.
int SayBusy(const std::string& path, std::ostream& err) {
  err << "recfile: " << path
      << " is busy: another station kept changing it, so it was not checked; try again\n";
  // 2 rather than 1, because a busy file has not failed a check.
  return 2;
}

// Works from cheap to thorough: open, header state, a walk in record order, then for each key its
// pages and a walk in key order, and last the free chain. A failure up to the header state ends
// the run, since the walks would rest on it; from the record walk on, findings are collected in
// good so that one run reports them together.
int Verify(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = options.operands[0];
  std::optional<store::FileReport> report = InspectDescribed(path, err);
  if (!report) return 2;
  // Set ahead of the open, because the open is the first step that can come back with
  // kFileIsAlreadyLocked.
  store::SetLockWait(5);
  RecordFile file(path, report->decl);
  Status status = file.Open(store::Access::kReadOnly);
  if (status.code() == platform::error::kFileIsAlreadyLocked) return SayBusy(path, err);
  if (status.code() == platform::error::kKeyFileMustBeRebuilt) {
    // Found under the change lock, so no change of another station's: say what is wrong.
    if (std::optional<store::FileReport> now = InspectDescribed(path, err)) {
      // When this second look finds nothing wrong, control falls through to the general message
      // below, so a failed open still ends with status 1.
      if (!StateIsSound(path, *now, err)) return 1;
    }
  }
  if (!status.ok()) {
    err << "recfile: cannot open " << path << ": " << Describe(status) << "\n";
    return 1;
  }
  // Everything below is read under one hold of the change lock: other stations' changes wait
  // until the check is done, so a change under way is never taken for damage.
  RecordFile::ReadScope one_state(file);
  // This is also where a lock that could not be had shows up, so the count has to be tested before
  // anything else is read from the file.
  const store::Result<int64_t> counted = file.RecordCount();
  if (counted.status.code() == platform::error::kFileIsAlreadyLocked) return SayBusy(path, err);
  if (!counted.ok()) {
    err << "recfile: " << path << ": " << Describe(counted.status) << "\n";
    return 1;
  }
  // Read again because the first report was taken before the lock was held and may be out of date
  // by now.
  report = InspectDescribed(path, err);
  if (!report) return 2;
  if (!StateIsSound(path, *report, err)) return 1;
  bool good = true;
  const int64_t records = counted.value;
  int64_t in_order = 0;
  (void)file.SetRecordOrder();  // fails only on a file that is not open, as Next below says
  // Next has three outcomes here: a record, a damaged slot, which is reported and walked past, or
  // anything else, which ends the loop. The damaged case must be tested before the break, or the
  // first bad slot would hide the ones after it.
  for (;;) {
    status = file.Next();
    if (status.ok()) {
      ++in_order;
    } else if (file.DamagedPosition() != 0) {
      err << "recfile: " << path << ": " << status.detail() << SalvageHint(status, path) << "\n";
      good = false;
    } else {
      break;
    }
  }
  // Damaged slots are not counted in in_order. With 10 records in the header and one slot
  // unreadable, the walk counts 9, and this line follows the one about the slot.
  if (in_order != records) {
    err << "recfile: " << path << ": " << in_order << " records in the file, header says "
        << records << "\n";
    good = false;
  }
  for (size_t k = 0; k < file.decl().keys.size(); ++k) {
    if (Status pages = file.CheckKeyFile(k); !pages.ok()) {
      err << "recfile: " << file.KeyFilePath(k) << ": " << Describe(pages) << "\n";
      good = false;
      // A key file whose pages are faulty is not walked; its entry count would say nothing more.
      continue;
    }
    int64_t entries = 0;
    (void)file.SetKeyStart(k);  // the key is there; a file not open fails Next below
    while ((status = file.Next()).ok()) ++entries;
    // kRecordNotAvailable is the normal end of a walk. After any other status the walk stopped
    // early, so the entry count is compared only in the next branch.
    if (status.code() != platform::error::kRecordNotAvailable) {
      err << "recfile: " << file.KeyFilePath(k) << ": " << Describe(status) << "\n";
      good = false;
    } else if (entries != records) {
      err << "recfile: " << file.KeyFilePath(k) << ": " << entries << " entries for " << records
          << " records\n";
      good = false;
    }
  }
  if (Status chain = file.CheckFreeChain(); !chain.ok()) {
    // An add that met it would lay the chain anew; a rebuild does so now.
    err << "recfile: " << path << ": "
        << (chain.code() == platform::error::kKeyFileMustBeRebuilt ? chain.detail()
                                                                   : Describe(chain))
        << "; 'recfile rebuild " << path << "' lays it anew\n";
    good = false;
  }
  if (!good) return 1;
  out << path << ": " << records << " records; " << file.decl().keys.size()
      << " key files agree with the data file\n";
  return 0;
}

// Asks for exclusive access, and for the file to be kept open when its keys need rebuilding, which
// is the very state this command is run for. OpenDescribed has already given the reason when it
// returns nullptr.
int Rebuild(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = options.operands[0];
  auto file = OpenDescribed(path, store::Access::kExclusive, err, /*allow_rebuild_state=*/true);
  if (!file) return 2;
  Status status = file->Build();
  if (!status.ok()) {
    err << "recfile: rebuild of " << path << " failed: " << Describe(status)
        << SalvageHint(status, path) << "\n";
    return 1;
  }
  out << path << ": key files rebuilt for " << file->RecordCount().value << " records\n";
  return 0;
}

// Hands the path straight to the store instead of opening the file through OpenDescribed as
// Rebuild does.
int Upgrade(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = options.operands[0];
  store::Result<store::UpgradeReport> upgraded = store::UpgradeDataFile(path);
  if (!upgraded.ok()) {
    err << "recfile: upgrade of " << path << " failed: " << Describe(upgraded.status) << "\n";
    // A sharing violation means that others hold the file and the upgrade could not run, hence 2;
    // other failures give 1.
    return upgraded.status.code() == platform::error::kSharingViolation ? 2 : 1;
  }
  // A file already in the current format counts as success, so the command can be repeated.
  if (!upgraded.value.upgraded) {
    out << path << ": already of format version " << store::kFormatVersion << "\n";
    return 0;
  }
  out << path << ": " << upgraded.value.records << " records brought to format version "
      << store::kFormatVersion << "; the old file is kept as " << upgraded.value.kept_as << "\n";
  return 0;
}

// The declaration is read and parsed before the data file's path is touched, so a faulty
// declaration leaves nothing behind.
int Create(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = options.operands[0];
  const std::string& decl_path = *options.decl;
  std::optional<std::string> text = ReadWholeFile(decl_path);
  if (!text) {
    err << "recfile: cannot read the declaration " << decl_path << "\n";
    return 2;
  }
  store::Result<FileDecl> decl = store::DeclFromText(*text);
  if (!decl.ok()) {
    err << "recfile: " << decl_path << ": " << Describe(decl.status) << "\n";
    return 2;
  }
  if (std::ifstream(path).good()) {
    err << "recfile: " << path << " already exists; it is left as it is\n";
    return 2;
  }
  RecordFile file(path, decl.value);
  Status status = file.Create();
  if (!status.ok()) {
    err << "recfile: cannot create " << path << ": " << Describe(status) << "\n";
    return 2;
  }
  // Another station may have made the file at the same moment; it is left as it is.
  store::Result<store::FileReport> made = store::InspectFile(path);
  // A file that carries the same declaration is accepted as the result, whoever made it; only a
  // differing one is refused.
  if (made.ok() && !(made.value.decl == decl.value)) {
    err << "recfile: " << path << " was just created by someone else with another declaration;"
        << " it is left as it is\n";
    return 2;
  }
  out << path << ": created with " << decl.value.fields.size() << " fields and "
      << decl.value.keys.size() << " keys\n";
  return 0;
}

int Decl(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = options.operands[0];
  std::optional<store::FileReport> report = InspectDescribed(path, err);
  if (!report) return 2;
  // Prints the declaration alone, without the record count and key states that Info adds.
  out << store::DeclToText(report->decl);
  return 0;
}

// One command: its name, its operands, the options it takes and what it does. A new command is
// one more row.
struct Command {
  const char* name;
  const char* synopsis;  // operands and options, for the usage text
  const char* summary;
  // The names serve in error messages, and their number is the least count of operands Run
  // accepts.
  std::vector<std::string> operands;
  std::vector<std::string> options;  // long names of the options beside --help
  // Each name here must stand in options too, because Run refuses options missing from that list
  // before it looks at the required ones.
  std::vector<std::string> required;
  int (*run)(const Options&, std::ostream&, std::ostream&);
  std::vector<std::string> optional_operands = {};  // after the operands, each may be left out
};

// The table is built on the first call and returned by reference, so the begin and end that Run
// takes from separate calls belong to the same vector.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"info",
       "FILE",
       "declaration, record count and state of each key file",
       {"FILE"},
       {},
       {},
       Info},
      {"decl", "FILE", "the declaration as text", {"FILE"}, {}, {}, Decl},
      {"create",
       "FILE --decl DECLFILE",
       "a new empty file from a declaration text",
       {"FILE"},
       {"decl"},
       {"decl"},
       Create},
      {"verify",
       "FILE",
       "check each key file's pages, and that it matches the data file",
       {"FILE"},
       {},
       {},
       Verify},
      {"rebuild",
       "FILE",
       "rebuild the key files (needs the file to itself)",
       {"FILE"},
       {},
       {},
       Rebuild},
      {"upgrade",
       "FILE",
       "bring a data file of an earlier release to this release's format (needs it to itself)",
       {"FILE"},
       {},
       {},
       Upgrade},
      {"export",
       "FILE [--key NAME] [-o CSVFILE] [--raw] [--encoding cp437]",
       "the records as CSV, in that key's order or in record order",
       {"FILE"},
       {"key", "output", "raw", "encoding"},
       {},
       ExportCommand},
      {"import",
       "FILE CSVFILE [--skip-bad] [--force] [--replace] [--raw] [--separator ;|tab]\n"
       "        [--encoding cp437]",
       "add the rows of a CSV file (a header of field names, then one row per record)",
       {"FILE", "CSVFILE"},
       {"skip-bad", "force", "replace", "encoding", "raw", "separator"},
       {},
       ImportCommand},
      {"salvage",
       "FILE [OUT] [--decl DECLFILE]",
       "every intact record into a new file (TAPES.DAT: TAPES-SALVAGED.DAT), and what was lost",
       {"FILE"},
       {"decl"},
       {},
       SalvageCommand,
       {"OUT"}},
  };
  return commands;
}

// Built from the same table that Run dispatches on, so a new row shows up in the help by itself. A
// synopsis that needs two lines carries its own line break and indent.
std::string Usage() {
  std::string text = "usage: recfile COMMAND FILE [options]\n";
  for (const Command& command : Commands()) {
    text += "  recfile " + std::string(command.name) + " " + command.synopsis + "\n      " +
            command.summary + "\n";
  }
  text +=
      "  recfile --help | --version\n"
      "Dates are written as 1993-01-05; with --raw export writes them as day numbers and import\n"
      "takes day numbers too (a bare number is refused without it). CSV is UTF-8 unless\n"
      "--encoding cp437, its fields separated by commas unless --separator.\n"
      "Exit status: 0 done, 1 a check failed, rows were refused or the output could not be\n"
      "written, 2 the command could not run. See recfile(1).\n";
  return text;
}

}  // namespace

// The order of the checks matters: help and version are answered before the command is looked up,
// so they need neither a valid command nor operands. After that come the command's name, the
// operand count, options it does not take and options it lacks, and the first failure decides the
// message.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  std::string error;
  auto usage_error = [&](const std::string& why) {
    err << "recfile: " << why << " (recfile --help lists the commands and options)\n";
    return 2;
  };
  if (!ParseOptions(args, options, error)) return usage_error(error);
  if (options.help || options.command == "help") {
    out << Usage();
    return 0;
  }
  if (options.version) {
    out << "recfile " << RECFILE_VERSION << "\n";
    return 0;
  }
  if (options.command.empty()) return usage_error("no command given");
  auto command = std::find_if(Commands().begin(), Commands().end(),
                              [&](const Command& c) { return options.command == c.name; });
  if (command == Commands().end()) {
    return usage_error("'" + options.command + "' is not a command");
  }
  const std::string name = command->name;
  if (options.operands.size() < command->operands.size()) {
    // Names the first operand that is absent: import with one operand given reports operands[1],
    // CSVFILE.
    return usage_error("'" + name + "' needs " + command->operands[options.operands.size()]);
  }
  // For salvage this is 1 + 1 = 2, so a third operand, at index 2, is the one named as too many.
  const size_t most = command->operands.size() + command->optional_operands.size();
  if (options.operands.size() > most) {
    return usage_error("'" + name + "' takes no '" + options.operands[most] + "'");
  }
  for (const std::string& given : options.given) {
    if (std::find(command->options.begin(), command->options.end(), given) ==
        command->options.end()) {
      return usage_error("'" + name + "' takes no --" + given);
    }
  }
  // Create reads options.decl without testing it and relies on this check.
  for (const std::string& needed : command->required) {
    if (std::find(options.given.begin(), options.given.end(), needed) == options.given.end()) {
      return usage_error("'" + name + "' needs --" + needed);
    }
  }
  return command->run(options, out, err);
}

}  // namespace recfile
