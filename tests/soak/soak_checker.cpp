#include "soak_checker.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <optional>
#include <set>

namespace soak {
namespace {

// Category names are compared in upper case, so Youth and YOUTH count as one. The cast keeps
// toupper defined for bytes above 127.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A field the line lacks reads as empty instead of running past the end. The string is static so
// that the returned reference stays valid in that case too.
const std::string& Field(const LogLine& line, size_t i) {
  static const std::string empty;
  return i < line.fields.size() ? line.fields[i] : empty;
}

// Everything the logs announced, indexed for the checks.
struct Announced {
  std::map<std::string, int64_t> stamp_intent;   // stamp -> time its write was announced
  std::map<std::string, std::string> stamp_tag;  // stamp -> the tape it was written to
  std::map<std::string, int64_t> stamp_done;     // stamp -> time its write was reported done
  std::map<std::string, std::vector<std::string>> stamps_of_tag;  // tag -> stamps announced
  std::set<std::string> added;                              // tags whose add was reported done
  std::map<std::string, std::string> added_category;        // tag -> category at the add
  std::set<std::string> delete_announced;                   // tags
  std::map<std::string, int> changes_done;                  // tag -> changes reported done
  std::map<std::string, std::vector<std::string>> renames;  // OLD NAME (upper) -> new names
  std::set<std::string> category_deleted;                   // upper-case names
  std::map<std::string, int64_t> category_intent;           // upper-case name -> first announced
  std::set<std::string> category_done;                      // upper-case names added or renamed to

  explicit Announced(const std::vector<LogLine>& lines) {
    for (const LogLine& line : lines) {
      const std::string& kind = line.kind;
      if (kind == kAddIntent) {
        stamp_intent.emplace(Field(line, 1), line.time_ns);
        stamp_tag[Field(line, 1)] = Field(line, 0);
        stamps_of_tag[Field(line, 0)].push_back(Field(line, 1));
        added_category[Field(line, 0)] = Field(line, 2);
      } else if (kind == kAddDone) {
        added.insert(Field(line, 0));
        stamp_done.emplace(Field(line, 1), line.time_ns);
      } else if (kind == kChangeIntent) {
        // The intent carries the old stamp in field 1 and the new one in field 2, while the done
        // line has the new one in field 1.
        stamp_intent.emplace(Field(line, 2), line.time_ns);
        stamp_tag[Field(line, 2)] = Field(line, 0);
        stamps_of_tag[Field(line, 0)].push_back(Field(line, 2));
      } else if (kind == kChangeDone) {
        ++changes_done[Field(line, 0)];
        stamp_done.emplace(Field(line, 1), line.time_ns);
      } else if (kind == kDeleteIntent) {
        delete_announced.insert(Field(line, 0));
      } else if (kind == kCategoryAddIntent) {
        // emplace keeps the first line met for a name, so this is the earliest time only if the
        // lines come in time order.
        category_intent.emplace(Upper(Field(line, 0)), line.time_ns);
      } else if (kind == kCategoryRenameIntent) {
        renames[Upper(Field(line, 0))].push_back(Upper(Field(line, 1)));
        category_intent.emplace(Upper(Field(line, 1)), line.time_ns);
      } else if (kind == kCategoryDeleteIntent) {
        category_deleted.insert(Upper(Field(line, 0)));
      } else if (kind == kCategoryDone && Field(line, 0) != "delete") {
        // A reported delete is left out, since its name must not be demanded from the final file.
        category_done.insert(Upper(Field(line, 1)));
      }
    }
  }

  // The names a category may have gone by since it was called name (renames announced).
  std::set<std::string> NamesFrom(const std::string& name) const {
    // Follows the renames breadth first, the starting name included: after YOUTH to YOUNG and
    // YOUNG to TEENS, Youth gives all three. The set also ends the walk when names are renamed in
    // a circle. Times are not looked at, so a name here is possible, not proven.
    std::set<std::string> seen;
    std::deque<std::string> next{Upper(name)};
    while (!next.empty()) {
      std::string current = next.front();
      next.pop_front();
      if (!seen.insert(current).second) continue;
      auto found = renames.find(current);
      if (found != renames.end())
        next.insert(next.end(), found->second.begin(), found->second.end());
    }
    return seen;
  }
  bool CategoryMayBeGone(const std::string& name) const {
    for (const std::string& n : NamesFrom(name)) {
      if (category_deleted.count(n)) return true;
    }
    return false;
  }
};

}  // namespace

SoakVerdict CheckSoak(const std::vector<LogLine>& lines, const std::vector<FinalTape>& tapes,
                      const std::vector<std::string>& categories) {
  SoakVerdict verdict;
  auto problem = [&](std::string text) { verdict.problems.push_back(std::move(text)); };
  for (const LogLine& line : lines) ++verdict.counts.lines[line.kind];
  verdict.counts.tapes = static_cast<int>(tapes.size());
  verdict.counts.categories = static_cast<int>(categories.size());
  const Announced announced(lines);

  // Nothing doubled, nothing that nobody wrote.
  std::map<std::string, std::vector<const FinalTape*>> by_tag;
  for (const FinalTape& tape : tapes) by_tag[tape.tag].push_back(&tape);
  for (const auto& [tag, copies] : by_tag) {
    // A change of a tape deleted meanwhile is written as an add: one copy per such change.
    size_t allowed = 1;
    if (announced.delete_announced.count(tag)) {
      auto changes = announced.changes_done.find(tag);
      allowed += changes == announced.changes_done.end() ? 0 : size_t(changes->second);
    }
    if (copies.size() > allowed) {
      problem("tape " + tag + " is in the file " + std::to_string(copies.size()) + " times");
    }
    for (const FinalTape* tape : copies) {
      auto writer = announced.stamp_tag.find(tape->stamp);
      if (writer == announced.stamp_tag.end() || writer->second != tag) {
        problem("tape " + tag + " holds " + tape->stamp + ", which no station wrote to it");
      }
    }
  }
  std::set<std::string> category_names;
  for (const std::string& name : categories) {
    if (!category_names.insert(Upper(name)).second) problem("category " + name + " is doubled");
    if (!announced.category_intent.count(Upper(name))) {
      problem("category " + name + " was never added or renamed to");
    }
  }

  // No tape under a category that is gone: a cascade passed it, or it was written under a name
  // a cascade was moving away from.
  std::string first_orphan;
  for (const FinalTape& tape : tapes) {
    if (category_names.count(Upper(tape.category))) continue;
    if (verdict.counts.orphaned++ == 0) first_orphan = tape.tag + " (" + tape.category + ")";
  }
  if (verdict.counts.orphaned > 0) {
    problem(std::to_string(verdict.counts.orphaned) +
            " tapes are under a category that does not exist, the first " + first_orphan);
  }

  // Nothing lost.
  for (const std::string& tag : announced.added) {
    if (by_tag.count(tag) || announced.delete_announced.count(tag)) continue;
    auto category = announced.added_category.find(tag);
    if (category != announced.added_category.end() &&
        announced.CategoryMayBeGone(category->second)) {
      continue;
    }
    problem("tape " + tag + " was reported added and is gone");
  }
  for (const std::string& name : announced.category_done) {
    if (category_names.count(name) || announced.category_deleted.count(name) ||
        announced.renames.count(name)) {
      continue;
    }
    problem("category " + name + " was reported written and is gone");
  }

  // No reported change overwritten by an older write: a change announced after the final
  // stamp's write was reported done, and itself reported done, must have replaced it.
  for (const auto& [tag, copies] : by_tag) {
    if (copies.size() != 1 || announced.delete_announced.count(tag)) continue;
    auto final_done = announced.stamp_done.find(copies[0]->stamp);
    if (final_done == announced.stamp_done.end()) continue;  // its writer died before saying
    auto written = announced.stamps_of_tag.find(tag);
    if (written == announced.stamps_of_tag.end()) continue;
    for (const std::string& stamp : written->second) {
      if (!announced.stamp_done.count(stamp)) continue;
      if (announced.stamp_intent.at(stamp) > final_done->second) {
        problem("tape " + tag + ": change " + stamp + " was reported written after " +
                copies[0]->stamp + " and is lost");
      }
    }
  }

  // Every "Changed By Another Station" real.
  for (const LogLine& line : lines) {
    if (line.kind == kTapeChangedByOther) {
      const std::string &shown_tag = Field(line, 0), &shown_stamp = Field(line, 1),
                        &shown_category = Field(line, 2), &seen_tag = Field(line, 3),
                        &seen_stamp = Field(line, 4), &seen_category = Field(line, 5);
      const std::string what = "\"Changed By Another Station\" on tape " + shown_tag;
      if (Field(line, 6) == "1") {
        problem(what + " while the record was unchanged");
        continue;
      }
      auto intent = announced.stamp_intent.find(seen_stamp);
      if (intent == announced.stamp_intent.end() || intent->second > line.time_ns ||
          announced.stamp_tag.at(seen_stamp) != seen_tag) {
        problem(what + " showed " + seen_tag + "/" + seen_stamp + ", which no station wrote");
      } else if (seen_stamp == shown_stamp &&
                 (Upper(seen_category) == Upper(shown_category) ||
                  !announced.NamesFrom(shown_category).count(Upper(seen_category)))) {
        problem(what + ": same stamp, and category " + seen_category + " is no rename of " +
                shown_category);
      }
    } else if (line.kind == kCategoryChangedByOther) {
      const std::string what = "\"Changed By Another Station\" on category " + Field(line, 0);
      auto intent = announced.category_intent.find(Upper(Field(line, 1)));
      if (Field(line, 2) == "1") {
        problem(what + " while the record was unchanged");
      } else if (intent == announced.category_intent.end() || intent->second > line.time_ns) {
        problem(what + " showed " + Field(line, 1) + ", which no station wrote");
      }
    }
  }
  return verdict;
}

}  // namespace soak
