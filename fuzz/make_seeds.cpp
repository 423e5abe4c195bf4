// Writes the seed corpora of the fuzz targets into fuzz/<target>/seeds/ under the folder given:
// sound files made by the store, the programs' own help files, typical CSV and terminal input.
// Run it again after the file formats change; the fuzzers start from these.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/tape_files.h"
#include "platform/store/declaration.h"
#include "platform/store/record_file.h"

namespace {

namespace fs = std::filesystem;

// Stores one corpus file as fuzz/<target>/seeds/<name>, making the folders when absent. A seed of
// the same name is replaced, but one whose name is no longer used stays until it is deleted by
// hand.
void Seed(const fs::path& root, const std::string& target, const std::string& name,
          const std::string& bytes) {
  fs::path folder = root / "fuzz" / target / "seeds";
  fs::create_directories(folder);
  fuzz::WriteFile((folder / name).string(), bytes);
}

// The data_file target takes its whole input as the data file, so these seeds are plain file
// images with no leading choice byte. Key files made along the way stay in the scratch folder.
void DataFileSeeds(const fs::path& root) {
  const std::string scratch = fuzz::ScratchFolder();
  struct Made {
    const char* name;
    size_t tapes;
    bool free_slots;
  };
  for (Made made : {Made{"tapes-empty", 0, false}, Made{"tapes-30", 30, false},
                    Made{"tapes-30-with-free-slots", 30, true}}) {
    const std::string path = scratch + "/" + made.name + ".DAT";
    fuzz::MakeTapeFile(path, made.tapes, made.free_slots);
    Seed(root, "data_file", made.name, fuzz::ReadFile(path));
  }
  // A one-field file with a unique key and one without keys, like the category and name files.
  store::FileDecl category;
  category.prefix = "CAT";
  category.record_length = 20;
  category.fields = {store::StringField("CATEGORY", 0, 20)};
  category.keys = {store::KeyDecl{"CATEGORYK1", {"CATEGORY"}, false, true}};
  store::FileDecl name;
  name.prefix = "NAM";
  name.record_length = 35;
  name.fields = {store::StringField("NAME", 0, 35)};
  for (const store::FileDecl& decl : {category, name}) {
    const std::string path = scratch + "/" + decl.prefix + ".DAT";
    store::RecordFile file(path, decl);
    fuzz::Require(file.Create().ok() && file.Open(store::Access::kShared).ok(), "create");
    for (const char* text : {"Sunday Morning", "Youth", "Easter"}) {
      file.ClearRecord();
      file.FieldAt(0).SetString(text);
      fuzz::Require(file.Add().ok(), "add");
    }
    // Closed before the bytes are read back, so the seed is taken from a file the store has
    // finished with.
    fuzz::Require(file.Close().ok(), "close");
    Seed(root, "data_file", "one-field-" + decl.prefix, fuzz::ReadFile(path));
  }
}

// The target compares against its own file of 400 tapes and copies that file's tie bytes over the
// input, so key files made from a separate scratch file still fit it.
void KeyFileSeeds(const fs::path& root) {
  const std::string path = fuzz::ScratchFolder() + "/TAPES.DAT";
  fuzz::MakeTapeFile(path, 400, false);
  store::RecordFile file(path, fuzz::TapeDeclaration());
  for (size_t key = 0; key < file.decl().keys.size(); ++key) {
    // The target takes the first byte modulo the number of key files: byte 1 puts these bytes in
    // place of key file 1. The explicit length keeps the zero byte of key 0.
    std::string bytes(1, static_cast<char>(key));
    bytes += fuzz::ReadFile(file.KeyFilePath(key));
    Seed(root, "key_file", file.decl().keys[key].name, bytes);
  }
}

void HelpFileSeeds(const fs::path& root) {
  for (const char* name : {"SERMORA.HLP", "DECKRUNG.HLP"}) {
    std::string text = fuzz::ReadFile((root / "help" / name).string());
    // ReadFile gives an empty string on failure; without this stop the seed would hold only its
    // width byte.
    fuzz::Require(!text.empty(), std::string("cannot read help/") + name);
    // The leading byte sets the wrap width: 0x3c is 60, and 60 % 78 + 1 gives 61 columns. The
    // small seed's 0x10 gives 17.
    Seed(root, "help_file", name, std::string(1, '\x3c') + text);
  }
  Seed(root, "help_file", "small",
       "\x10note\r\n@topic MTCAL  Calendar\r\n\tLeft and Right\r\n@@ at\r\n\r\n@topic x\n");
}

// The whole input is CSV text here, with no leading byte. The first seed covers a quoted comma,
// doubled quotes and a line break inside a field.
void CsvSeeds(const fs::path& root) {
  Seed(root, "csv_import", "tapes",
       "DATE,TIME,SPEAKER,TITLE,CATEGORY,SETNO1,SETNO2\r\n"
       "82000,10:30am,Pastor Gray,Easter Sunrise,Easter,1,2\r\n"
       "82001,7:00pm,\"Smith, John\",\"The \"\"Good\"\" Shepherd\",Youth,,\r\n"
       "82002,,\"two\nlines\",, Revival ,1,\r\n");
  Seed(root, "csv_import", "some-columns", "TITLE,CATEGORY\n\"unclosed,Youth\n");
  Seed(root, "csv_import", "bad-values", "DATE,SETNO1\n-x,123\n99999999999,1\n");
}

void DecoderSeeds(const fs::path& root) {
  // The first byte holds the decoder options: 0x02 selects UTF-8, 0x03 adds Ctrl-H as backspace,
  // 0x06 adds the terminal's own keys, and 0x08 selects meta. A literal converts only up to its
  // first zero byte, so a seed containing one needs an explicit length.
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"typing", "\x03Hello, world\r\x7f\t"},
      {"cursor-keys", std::string("\x02\x1b[A\x1b[B\x1bOC\x1b[1;5D\x1b[5~\x1b[6;5~\x1b[H\x1b[F")},
      {"function-keys", "\x02\x1bOP\x1b[15~\x1b[24;2~\x1b[1;3Q\x1b[[A\x1b[25~"},
      {"alt-and-esc", "\x02\x1b\x1bx\x1b\x1b[A\x1b"},
      {"sgr-mouse", "\x02\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<32;11;5M\x1b[<64;1;1M\x1b[<35;80;25M"},
      {"x10-mouse", std::string("\x02\x1b[M !!\x1b[M#!!\x1b[M`\xff\xff", 17)},
      {"urxvt-mouse", "\x02\x1b[32;10;5M\x1b[35;10;5M"},
      {"utf8", "\x03\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80\xc3"},
      {"modified-keys", "\x02\x1b[27;5;13~\x1b[13;2u\x1b[9;5u"},
      {"keypad", "\x06\x1bOk\x1bOm\x1bOj\x1bOM\x1b[2~\x1b[Z"},
      {"osc-colour-reply", "\x02\x1b]11;rgb:0000/0000/0000\x07x\x1b]10;rgb:ffff/ffff/ffff\x1b\\y"},
      {"dcs-reply", "\x02\x1bP1$r0m\x1b\\\x1bP>|xterm(388)\x1b\\\x1bP\x1b\\z"},
      {"apc-pm-st", "\x03\x1b_Gi=1;OK\x1b\\\x1b^pm\x1b\\\x1b\\\x1b]0;t\x18\x1b]2;\xc3\xa9\x1b[A"},
      {"bracketed-paste", "\x02\x1b[200~one\r\ntwo\t\xc3\xa9\x1b[A\x1b[201~\x1b[201~q"},
      {"latin1-paste", "\x08\x1b[200~\xe4\xf1\x1b[201~\xf4"},
  };
  for (const auto& [name, bytes] : seeds) Seed(root, "input_decoder", name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seed_maker SOURCE_FOLDER\n");
    return 2;
  }
  // Both input and output hang on this folder: help texts are read from its help folder. With a
  // wrong folder the run aborts there, after the data and key seeds have been written.
  const fs::path root = argv[1];
  DataFileSeeds(root);
  KeyFileSeeds(root);
  HelpFileSeeds(root);
  CsvSeeds(root);
  DecoderSeeds(root);
  return 0;
}
