// recfile salvage: every intact record of a damaged data file into a new, verified file, with a
// report of what was lost and where.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace recfile {

// args: FILE [OUT] [--decl DECLFILE] (after the command name). 0 when every slot was saved,
// 1 when some were lost (the report says which), 2 when nothing could be saved.
int Salvage(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace recfile
