// recfile salvage: every intact record of a damaged data file into a new, verified file, with a
// report of what was lost and where.
#include <sstream>

#include "platform/store/salvage.h"
#include "tools/recfile/command_support.h"
#include "tools/recfile/commands.h"

namespace recfile {
namespace {

std::string Slots(const store::SalvageLoss& loss) {
  if (loss.first_slot == loss.last_slot) return "slot " + std::to_string(loss.first_slot);
  return "slots " + std::to_string(loss.first_slot) + "-" + std::to_string(loss.last_slot);
}

}  // namespace

// 0 when every slot was saved, 1 when some were lost (the report says which), 2 when nothing
// could be saved.
int SalvageCommand(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = options.operands[0];
  const std::string out_path =
      options.operands.size() > 1 ? options.operands[1] : store::SalvagePath(path);
  std::optional<store::FileDecl> given;
  if (options.decl) {
    std::optional<std::string> text = ReadWholeFile(*options.decl);
    if (!text) {
      err << "recfile: cannot read the declaration " << *options.decl << "\n";
      return 2;
    }
    store::Result<store::FileDecl> decl = store::DeclFromText(*text);
    if (!decl.ok()) {
      err << "recfile: " << *options.decl << ": " << Describe(decl.status) << "\n";
      return 2;
    }
    given = decl.value;
  }

  store::Result<store::SalvageReport> salvaged = store::SalvageFile(path, out_path, given);
  const store::SalvageReport& report = salvaged.value;
  for (const std::string& note : report.notes) out << path << ": " << note << "\n";
  uint64_t lost_slots = 0;
  for (const store::SalvageLoss& loss : report.losses) {
    out << path << ": lost " << Slots(loss) << " at byte " << loss.offset << ": " << loss.why
        << "\n";
    lost_slots += loss.last_slot - loss.first_slot + 1;
  }
  if (!salvaged.ok()) {
    err << "recfile: cannot salvage " << path << " into " << out_path << ": "
        << Describe(salvaged.status) << "\n";
    return 2;
  }
  out << path << ": " << report.records_saved << " records saved into " << out_path;
  if (report.records_said >= 0 && report.records_said != report.records_saved) {
    out << " (its header counted " << report.records_said << ")";
  }
  out << "; " << lost_slots << " slot" << (lost_slots == 1 ? "" : "s") << " lost\n";
  // The new file is checked as any other would be.
  std::ostringstream verify_err;
  if (Run({"verify", out_path}, out, verify_err) != 0) {
    err << verify_err.str() << "recfile: the salvaged file " << out_path
        << " did not pass verify\n";
    return 2;
  }
  return report.losses.empty() ? 0 : 1;
}

}  // namespace recfile
