// The files the store and recfile make beside a data file (key files, journal, temporaries,
// import copies, salvage output) take its group and permission bits, and its owner when the
// program runs as root: an administrator's rebuild or import as root must leave a folder the
// volunteers' stations can still use.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/store/salvage.h"
#include "tests/store/process_fixture.h"
#include "tests/store/promise_check.h"
#include "tests/store/store_fixture.h"
#include "tools/recfile/commands.h"
#include "tools/recfile/file_snapshot.h"

namespace {

using store::Access;
using store::RecordFile;
using store::Status;
using namespace store_test;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// Sets the umask for a scope, as a run from another shell would have it.
class Umask {
 public:
  explicit Umask(mode_t mask) : before_(::umask(mask)) {}
  ~Umask() { ::umask(before_); }

 private:
  mode_t before_;
};

std::string Recfile(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int rc = recfile::Run(args, out, err);
  return rc == 0 ? "" : "recfile " + args[0] + " " + std::to_string(rc) + ": " + err.str();
}

// Renames tape i; the slot of tape 5 crosses a sector, so its change needs the journal.
Status Rename(RecordFile& file, int i) {
  Status status = file.Get(i + 1);
  if (!status.ok()) return status;
  file.FieldAt(kTitle).SetString("renamed " + std::to_string(i));
  return file.Put();
}

void AddTapes(RecordFile& file, int count) {
  for (int i = 0; i < count; ++i) {
    SetTape(file, 80000 + i, "T" + std::to_string(1000 + i), "tape " + std::to_string(i));
    ASSERT_TRUE(file.Add().ok());
  }
}

struct Owner {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  bool operator==(const Owner&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Owner& owner) {
  return out << owner.uid << ":" << owner.gid << " " << std::oct << owner.mode << std::dec;
}

Owner OwnerOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return {info.st_uid, info.st_gid, info.st_mode & 07777};
}

// A strict umask would make every new file private; the files beside the data file still take
// its bits, whoever runs the program.
TEST(SharedOwner, EveryFileMadeBesideADataFileTakesItsPermissionBits) {
  ScratchFolder folder("shared-owner");
  const std::string path = folder.File("TAPES.DAT");
  {
    RecordFile file(path, TapesDecl());
    CreateAndOpen(file);
    AddTapes(file, 20);
    ASSERT_TRUE(file.Close().ok());
  }
  fs::remove(folder.File("TAPES.JNL"));
  ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
  const Owner data = OwnerOf(path);
  Umask strict(077);

  ASSERT_EQ(Recfile({"rebuild", path}), "");
  {
    RecordFile file(path, TapesDecl());
    ASSERT_TRUE(file.Open(Access::kShared).ok());
    ASSERT_TRUE(Rename(file, 5).ok());  // makes the journal
    ASSERT_TRUE(file.Close().ok());
  }
  recfile::FileSnapshot snapshot({path, folder.File("TAPES.JNL"), folder.File("TAPES.DATEK1.KEY")});
  std::string why;
  ASSERT_TRUE(snapshot.Take(why)) << why;
  const std::string salvaged = store::SalvagePath(path);
  ASSERT_TRUE(store::SalvageFile(path, salvaged, std::nullopt).ok());

  for (const char* name :
       {"TAPES.DATEK1.KEY", "TAPES.CATEGORYK1.KEY", "TAPES.JNL", "TAPES.DAT.import-backup",
        "TAPES.JNL.import-backup", "TAPES.DATEK1.KEY.import-backup", "TAPES-SALVAGED.DAT",
        "TAPES-SALVAGED.DATEK1.KEY", "TAPES-SALVAGED.CATEGORYK1.KEY"}) {
    EXPECT_EQ(OwnerOf(folder.File(name)), data) << name;
  }
  snapshot.Discard();
}

// The folder as the README sets it up: a group folder with the set-group bit, the files owned
// by a volunteer and writable by the group. The administrator rebuilds and imports as root with
// root's usual umask; a volunteer's station can then still open the file and save a change that
// needs the journal.
TEST(SharedOwner, ARebuildAndImportAsRootLeaveTheFilesToTheVolunteers) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root: runs the rebuild as root and a station as nobody";
  ScratchFolder folder("shared-owner");
  ScratchFolder elsewhere("shared-owner-csv");
  ASSERT_EQ(::chown(folder.path().c_str(), kNobody, kNogroup), 0);
  ASSERT_EQ(::chmod(folder.path().c_str(), 02775), 0);
  const std::string path = folder.File("TAPES.DAT");

  // A volunteer's station made the file.
  auto as_volunteer = [&](const std::function<int()>& body) {
    return ExitCode(Spawn([&] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0) {
        return 90;
      }
      ::umask(002);
      return body();
    }));
  };
  ASSERT_EQ(as_volunteer([&] {
              RecordFile file(path, TapesDecl());
              if (!file.Create().ok() || !file.Open(Access::kShared).ok()) return 1;
              for (int i = 0; i < 20; ++i) {
                SetTape(file, 80000 + i, "T" + std::to_string(1000 + i),
                        "tape " + std::to_string(i));
                if (!file.Add().ok()) return 2;
              }
              return file.Close().ok() ? 0 : 3;
            }),
            0);
  fs::remove(folder.File("TAPES.JNL"));
  const Owner data = OwnerOf(path);
  ASSERT_EQ(data, (Owner{kNobody, kNogroup, 0664}));

  {
    Umask roots(022);
    ASSERT_EQ(Recfile({"rebuild", path}), "");
    std::ofstream(elsewhere.File("tapes.csv"))
        << "DATE,TIME,TITLE\n80100,X1,imported one\n"
        << "80101,X2,imported two\n80102,X3,imported three\n"
        << "80103,X4,imported four\n80104,X5,imported five\n";
    ASSERT_EQ(Recfile({"import", path, elsewhere.File("tapes.csv"), "--raw", "--force"}), "");
    // The import writes past the journal; a change made as root makes it.
    RecordFile file(path, TapesDecl());
    ASSERT_TRUE(file.Open(Access::kShared).ok());
    ASSERT_TRUE(Rename(file, 5).ok());  // crosses a sector: writes the journal
    ASSERT_TRUE(file.Close().ok());
  }
  ASSERT_TRUE(fs::exists(folder.File("TAPES.JNL"))) << "the change made no journal";
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    EXPECT_EQ(OwnerOf(entry.path().string()), data) << entry.path();
  }

  EXPECT_EQ(as_volunteer([&] {
              RecordFile file(path, TapesDecl());
              if (!file.Open(Access::kShared).ok()) return 1;
              if (!Rename(file, 5).ok()) return 2;  // crosses a sector: writes the journal
              if (!Rename(file, 3).ok()) return 3;
              return file.Close().ok() ? 0 : 4;
            }),
            0);
  RecordFile file(path, TapesDecl());
  EXPECT_EQ(OpenAsAProgramDoes(file), "");
  const TapeModel tapes = TapesIn(file);
  EXPECT_EQ(tapes.at("T1005"), "renamed 5");
  EXPECT_EQ(tapes.at("X5"), "imported five");
  EXPECT_EQ(VerifyComplaint(path), "");
}

}  // namespace
