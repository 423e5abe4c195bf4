// Copies of a record file's files (data file, key files, journal) taken before a run of writes,
// so that a run that fails half-way can put the file back exactly as it was. The copies sit
// beside the files as NAME.import-backup; the caller keeps the file to itself (an exclusive
// open) from taking the copies until it puts them back or discards them. The copies take the
// owner and modes of the data file, the first of the paths. Imports of older recfile versions
// took them; import now only refuses to start while such copies are left (LeftOver), since it
// no longer needs them (its import journal undoes a stopped import).
#pragma once

#include <string>
#include <vector>

namespace recfile {

class FileSnapshot {
 public:
  explicit FileSnapshot(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  ~FileSnapshot() = default;

  // The name of the copy of path.
  static std::string CopyPath(const std::string& path);
  // The first copy of an earlier run that is still there (it was killed before it ended), or
  // "" when there is none. Any name there counts, whatever it is.
  std::string LeftOver() const;
  // Copies every file that exists. False with the reason,
  // and no copy left behind, when one cannot be copied (no room for the copy, for one).
  bool Take(std::string& why);
  // Renames the copies back over the files and removes a file that did not exist before.
  // False with the reason when one cannot be put back (the copies then stay for the user).
  bool PutBack(std::string& why);
  // Removes the copies.
  void Discard();

 private:
  std::vector<std::string> paths_;
  std::vector<bool> existed_;
};

}  // namespace recfile
