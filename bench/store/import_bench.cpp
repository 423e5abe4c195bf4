// recfile import beside sqlite3's .import: the same CSV of n tapes into the catalog's tape file
// (both keys) and into a SQLite table with the same two indexes, in one transaction with a
// rollback journal and synchronous=FULL. Each import runs as a child process, so that its wall
// time and its peak memory (getrusage of the child, ru_maxrss) are its own.
// Run: build/bin/import_bench [n ...] (default 10000 100000 1000000); figures in bench/README.md.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/store_setup.h"
#include "platform/store/record_file.h"
#include "sermora/records.h"
#include "tests/support/scratch_folder.h"

namespace {

struct Run {
  double seconds = 0;
  long peak_kb = 0;
  int status = 0;
};

// Runs the program with stdin from input ("" for none) and its output thrown away.
Run RunChild(const std::vector<std::string>& args, const std::string& input) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!input.empty()) ::dup2(::open(input.c_str(), O_RDONLY), 0);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  Run run;
  struct rusage usage = {};
  ::wait4(pid, &run.status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_kb = usage.ru_maxrss;
  return run;
}

// n tapes in random date order, as a volunteer's spreadsheet would hold them.
void WriteCsv(const std::string& path, long n) {
  std::ofstream out(path);
  out << "DATE,TIME,SPEAKER,TITLE,CATEGORY,SETNO1,SETNO2\n";
  std::mt19937_64 random(42);
  const char* times[] = {"8:00am", "9:30am", "10:30am", "11:00AM", "6:00pm", "7:30pm"};
  char date[16];
  for (long i = 0; i < n; ++i) {
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", int(1960 + random() % 60),
                  int(1 + random() % 12), int(1 + random() % 28));
    out << date << ',' << times[random() % 6] << ",Speaker " << random() % 500 << ",Sermon number "
        << i << ",CATEGORY " << random() % 40 << ",,\n";
  }
}

void Report(const char* who, long n, const Run& run) {
  std::printf("%-8s %8ld rows  %7.2f s  %7.1f MB peak%s\n", who, n, run.seconds,
              run.peak_kb / 1024.0, run.status == 0 ? "" : "  (FAILED)");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {10000, 100000, 1000000};
  test_support::ScratchFolder folder("import-bench", "/var/tmp");
  for (const long n : sizes) {
    const std::string csv = folder.File("tapes.csv");
    WriteCsv(csv, n);
    // The store: an empty tape file, then recfile import (no category file beside it: --force).
    const std::string data = folder.File("TAPES.DAT");
    {
      store::RecordFile file(data, sermora::TapesDecl());
      RequireStore(file.Create(), "create");
    }
    Report("recfile", n, RunChild({RECFILE_PROGRAM, "import", data, csv, "--force"}, ""));
    // SQLite: the same table and indexes as store_bench, the rows in one transaction.
    const std::string script = folder.File("import.sql");
    std::ofstream(script) << "PRAGMA journal_mode=DELETE;\nPRAGMA synchronous=FULL;\n"
                             "CREATE TABLE tapes(date INTEGER, time TEXT, speaker TEXT, title TEXT,"
                             " category TEXT, setno1 TEXT, setno2 TEXT);\n"
                             "CREATE INDEX datek1 ON tapes(date, time COLLATE NOCASE);\n"
                             "CREATE INDEX categoryk1 ON tapes(category COLLATE NOCASE, date);\n"
                             "BEGIN;\n.import --csv --skip 1 "
                          << csv << " tapes\nCOMMIT;\n";
    Report("sqlite3", n, RunChild({"sqlite3", folder.File("tapes.db")}, script));
    for (const char* name : {"TAPES.DAT", "TAPES.DATEK1.KEY", "TAPES.CATEGORYK1.KEY", "TAPES.JNL",
                             "tapes.db", "tapes.csv", "import.sql"}) {
      std::remove(folder.File(name).c_str());
    }
  }
  return 0;
}
