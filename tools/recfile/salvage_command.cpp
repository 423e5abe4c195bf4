#include "tools/recfile/salvage_command.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "platform/store/salvage.h"
#include "tools/recfile/commands.h"

namespace recfile {
namespace {

std::string Describe(const store::Status& status) {
  std::string text = std::string(status.text());
  if (!status.detail().empty()) text += " (" + status.detail() + ")";
  return text;
}

std::string Slots(const store::SalvageLoss& loss) {
  if (loss.first_slot == loss.last_slot) return "slot " + std::to_string(loss.first_slot);
  return "slots " + std::to_string(loss.first_slot) + "-" + std::to_string(loss.last_slot);
}

}  // namespace

int Salvage(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> names;
  std::optional<std::string> decl_path;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--decl" && i + 1 < args.size()) {
      decl_path = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      err << "recfile: salvage: unknown option " << args[i] << "\n";
      return 2;
    } else {
      names.push_back(args[i]);
    }
  }
  if (names.empty() || names.size() > 2) {
    err << "recfile: usage: recfile salvage FILE [OUT] [--decl DECLFILE]\n";
    return 2;
  }
  const std::string& path = names[0];
  const std::string out_path = names.size() == 2 ? names[1] : store::SalvagePath(path);
  std::optional<store::FileDecl> given;
  if (decl_path) {
    std::ifstream in(*decl_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    store::Result<store::FileDecl> decl = store::DeclFromText(text.str());
    if (!in || !decl.ok()) {
      err << "recfile: cannot read the declaration " << *decl_path
          << (in ? ": " + Describe(decl.status) : "") << "\n";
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
