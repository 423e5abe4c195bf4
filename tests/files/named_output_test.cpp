// Outputs the user names on a command line (recfile export -o, escp2pdf OUT) behave as a
// standard tool's: a device or a pipe is written to, "-" is standard output, a file keeps its
// owner and mode, a link is followed and stays a link, and a failed write says why, exits
// non-zero and leaves the old file as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/recfile/tool_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_folder.h"
#include "tools/escp2pdf/escp2pdf_command.h"

namespace {

using recfile_test::Outcome;
using recfile_test::Recfile;

struct Tool {
  const char* name;
  // Runs the tool with its output named output.
  std::function<Outcome(const std::string& output)> run;
  // Whether bytes are the whole of what it writes.
  std::function<bool(const std::string& bytes)> whole;
};

// What a case sets up and looks at afterwards.
struct Place {
  test_support::ScratchFolder folder{"named-output"};
  std::unique_ptr<test_support::WorkingFolder> working;
  std::optional<test_support::FileSizeLimit> limit;
  struct stat before {};
  // A named pipe's reader: what it read once the writer was gone.
  int keeper = -1;
  std::thread reader;
  std::string read;
};

// A reader on the pipe before the tool opens it, and a writer of our own kept open meanwhile,
// so that the reader sees the end only once we let go of it after the tool has ended (and
// nothing waits forever, whatever the tool did).
void ReadPipe(Place& place, const std::string& path) {
  const int reading = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reading, 0);
  place.keeper = open(("/proc/self/fd/" + std::to_string(reading)).c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(place.keeper, 0);
  fcntl(reading, F_SETFL, fcntl(reading, F_GETFL) & ~O_NONBLOCK);
  place.reader = std::thread([reading, &place] {
    char buffer[4096];
    for (ssize_t got; (got = read(reading, buffer, sizeof buffer)) > 0;) {
      place.read.append(buffer, static_cast<std::size_t>(got));
    }
    close(reading);
  });
}

void StopReading(Place& place) {
  if (place.keeper >= 0) close(place.keeper);
  place.keeper = -1;
  if (place.reader.joinable()) place.reader.join();
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The tool's temporaries start with a dot; none may be left beside the output.
std::vector<std::string> LeftBehind(const Place& place) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(place.folder.path())) {
    std::string name = entry.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

struct Case {
  const char* what;
  // Makes what the output is to be; its name.
  std::function<std::string(Place&)> plant;
  // Looks at the outcome.
  std::function<void(Place&, const std::string& name, const Outcome&, const Tool&)> check;
};

const bool kRoot = geteuid() == 0;

// As root a device of our own in the scratch folder: a tool that replaced the name instead of
// writing to it would otherwise replace the machine's own.
std::string Device(Place& place, const char* name, unsigned minor) {
  if (!kRoot) return std::string("/dev/") + name;
  const std::string path = place.folder.File(name);
  EXPECT_EQ(mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)), 0);
  return path;
}

const Case kCases[] = {
    {"a character device", [](Place& place) { return Device(place, "null", 3); },
     [](Place&, const std::string& name, const Outcome& outcome, const Tool&) {
       EXPECT_EQ(outcome.status, 0) << outcome.err;
       struct stat now {};
       ASSERT_EQ(lstat(name.c_str(), &now), 0);
       EXPECT_TRUE(S_ISCHR(now.st_mode));
     }},
    {"-",
     [](Place& place) {
       place.working = std::make_unique<test_support::WorkingFolder>("named-output-cwd");
       return std::string("-");
     },
     [](Place& place, const std::string&, const Outcome& outcome, const Tool& tool) {
       EXPECT_EQ(outcome.status, 0) << outcome.err;
       EXPECT_TRUE(tool.whole(outcome.out)) << outcome.out.size() << " bytes on standard output";
       EXPECT_FALSE(std::filesystem::exists(place.working->File("-")));
       EXPECT_TRUE(std::filesystem::is_empty(place.working->path()));
     }},
    {"an existing file of another owner and mode",
     [](Place& place) {
       place.folder.Write("old.out", "yesterday");
       const std::string path = place.folder.File("old.out");
       chmod(path.c_str(), 0640);
       if (kRoot) EXPECT_EQ(chown(path.c_str(), 65534, 65534), 0);
       stat(path.c_str(), &place.before);
       return path;
     },
     [](Place& place, const std::string& name, const Outcome& outcome, const Tool& tool) {
       EXPECT_EQ(outcome.status, 0) << outcome.err;
       EXPECT_TRUE(tool.whole(test_support::ReadWholeFile(name)));
       struct stat now {};
       ASSERT_EQ(stat(name.c_str(), &now), 0);
       EXPECT_EQ(now.st_mode & 07777, 0640u);
       EXPECT_EQ(now.st_uid, place.before.st_uid);
       EXPECT_EQ(now.st_gid, place.before.st_gid);
     }},
    {"a named pipe",
     [](Place& place) {
       const std::string path = place.folder.File("pipe");
       EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
       ReadPipe(place, path);
       return path;
     },
     [](Place& place, const std::string& name, const Outcome& outcome, const Tool& tool) {
       StopReading(place);
       EXPECT_EQ(outcome.status, 0) << outcome.err;
       EXPECT_TRUE(tool.whole(place.read)) << place.read.size() << " bytes came through";
       struct stat now {};
       ASSERT_EQ(lstat(name.c_str(), &now), 0);
       EXPECT_TRUE(S_ISFIFO(now.st_mode));
     }},
    {"a link to a file",
     [](Place& place) {
       place.folder.Subfolder("real");
       place.folder.Write("real/target.out", "yesterday");
       chmod(place.folder.File("real/target.out").c_str(), 0600);
       std::filesystem::create_symlink("real/target.out", place.folder.File("link.out"));
       return place.folder.File("link.out");
     },
     [](Place& place, const std::string& name, const Outcome& outcome, const Tool& tool) {
       EXPECT_EQ(outcome.status, 0) << outcome.err;
       ASSERT_TRUE(std::filesystem::is_symlink(name));
       EXPECT_EQ(std::filesystem::read_symlink(name), "real/target.out");
       EXPECT_TRUE(tool.whole(place.folder.Read("real/target.out")));
       EXPECT_EQ(std::filesystem::status(name).permissions(),
                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
     }},
    {"a link to a file not there yet",
     [](Place& place) {
       std::filesystem::create_symlink("made.out", place.folder.File("link.out"));
       return place.folder.File("link.out");
     },
     [](Place& place, const std::string& name, const Outcome& outcome, const Tool& tool) {
       EXPECT_EQ(outcome.status, 0) << outcome.err;
       EXPECT_TRUE(std::filesystem::is_symlink(name));
       EXPECT_TRUE(tool.whole(place.folder.Read("made.out")));
     }},
    {"a device that takes nothing", [](Place& place) { return Device(place, "full", 7); },
     [](Place&, const std::string& name, const Outcome& outcome, const Tool&) {
       EXPECT_NE(outcome.status, 0);
       EXPECT_TRUE(Has(outcome.err, "cannot write " + name + ": No space left on device"))
           << outcome.err;
       struct stat now {};
       ASSERT_EQ(lstat(name.c_str(), &now), 0);
       EXPECT_TRUE(S_ISCHR(now.st_mode));
     }},
    {"an existing file on a disk that fills up",
     [](Place& place) {
       place.folder.Write("kept.out", "yesterday");
       place.limit.emplace(16);
       return place.folder.File("kept.out");
     },
     [](Place& place, const std::string& name, const Outcome& outcome, const Tool&) {
       place.limit.reset();
       EXPECT_NE(outcome.status, 0);
       EXPECT_TRUE(Has(outcome.err, "cannot write " + name + ": File too large")) << outcome.err;
       EXPECT_EQ(place.folder.Read("kept.out"), "yesterday");
     }},
    {"a folder", [](Place& place) { return place.folder.Subfolder("folder"); },
     [](Place&, const std::string& name, const Outcome& outcome, const Tool&) {
       EXPECT_NE(outcome.status, 0);
       EXPECT_TRUE(Has(outcome.err, "cannot write " + name + ": Is a directory")) << outcome.err;
       EXPECT_TRUE(std::filesystem::is_directory(name));
       EXPECT_TRUE(std::filesystem::is_empty(name));
     }},
};

class NamedOutput : public recfile_test::TapeFileTest {};

TEST_F(NamedOutput, EachToolWritesWhatTheUserNamedAsAStandardToolWould) {
  ImportTapes(3);
  const std::string csv = Recfile({"export", data_}).out;
  ASSERT_TRUE(Has(csv, "tape 3"));
  Write("label.prn", "\x1b@A label\r\n");
  const std::string stream = File("label.prn");
  const Tool tools[] = {
      {"recfile export",
       [this](const std::string& output) {
         return Recfile({"export", data_, "-o", output});
       },
       [&csv](const std::string& bytes) { return bytes == csv; }},
      {"escp2pdf",
       [&stream](const std::string& output) {
         std::istringstream in;
         std::ostringstream out, err;
         const int status = escp2pdf::Run({stream, output}, in, out, err);
         return Outcome{status, out.str(), err.str()};
       },
       [](const std::string& bytes) {
         return bytes.rfind("%PDF-", 0) == 0 && Has(bytes.substr(bytes.size() - 8), "%%EOF");
       }},
  };
  for (const Tool& tool : tools) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(tool.name) + " to " + c.what);
      Place place;
      const std::string name = c.plant(place);
      const Outcome outcome = tool.run(name);
      c.check(place, name, outcome, tool);
      StopReading(place);
      EXPECT_EQ(LeftBehind(place), std::vector<std::string>{}) << "no temporary is left";
    }
  }
}

}  // namespace
