// SPDX-License-Identifier: MIT
// Finding keys without walking the file: get and set go by where each key is, and a run of
// values is written in one pass. What they give must be what a plain walk of the lines gives,
// line for line, and what they cost must not grow with the file.
//   [SECTION] same as a walk - the index against a line-walking model, case by case and at random
//   [SECTION] cost           - lines parsed per get, and by one pass over many values
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "settings/ini.h"

using zephr::Ini;

namespace {

// The lines walked afresh for every call: how get and set read before keys were indexed.
namespace walk {

std::string_view trim(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool header(std::string_view line, std::string_view& name) {
    const std::string_view t = trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    name = trim(t.substr(1, t.size() - 2));
    return true;
}

bool key_line(std::string_view line, std::string_view& key, std::string_view& value) {
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == '#' || t.front() == ';') return false;
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    return true;
}

std::string get(const std::vector<std::string>& lines, std::string_view section, std::string_view key) {
    std::string_view current;
    for (const std::string& line : lines) {
        std::string_view name, k, v;
        if (header(line, name)) current = name;
        else if (current == section && key_line(line, k, v) && k == key) return std::string(v);
    }
    return {};
}

void set(std::vector<std::string>& lines, std::string_view section, std::string_view key, std::string_view value) {
    std::string line = std::string(key) + "=" + std::string(value);
    std::string_view current;
    size_t insert_at = 0, last_header = 0;
    bool have_insert = false, have_header = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name, k, v;
        if (header(lines[i], name)) {
            current = name;
            if (current == section) {
                last_header = i;
                have_header = true;
            }
            continue;
        }
        if (current != section) continue;
        if (key_line(lines[i], k, v) && k == key) {
            lines[i] = std::move(line);
            return;
        }
        if (trim(lines[i]).empty()) continue;  // blank lines that end a section stay last
        insert_at = i + 1;
        have_insert = true;
    }
    if (have_insert) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), std::move(line));
    } else if (have_header) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last_header + 1), std::move(line));
    } else {
        if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(std::move(line));
    }
}

}  // namespace walk

Ini from_text(std::string_view text) {
    Ini ini("unused.ini");
    ini.load_text(text);
    return ini;
}

std::vector<Ini::KeyValue> values_of(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    std::vector<Ini::KeyValue> values;
    for (const auto& [k, v] : pairs) values.push_back({k, v});
    return values;
}

}  // namespace

// [SECTION] same as a walk

// Each run of values, set in one pass, leaves the lines one set after another leaves, and every
// key then reads back as a walk reads it. The runs are the ones where the order of new lines,
// a repeated key or a line that turns into a header could tell the two apart.
TEST(IniIndex, OnePassSetsWhatOneSetAfterAnotherSets) {
    const struct {
        const char* what;
        const char* before;
        const char* section;
        std::vector<Ini::KeyValue> values;
    } cases[] = {
        {"new keys in a section in the middle keep their order", "[a]\nx=1\n\n[b]\ny=2\n", "a",
         values_of({{"k1", "1"}, {"x", "9"}, {"k2", "2"}, {"k3", "3"}})},
        {"a key given twice keeps the last value on its one line", "[a]\nx=1\n[b]\n", "a",
         values_of({{"n", "1"}, {"x", "2"}, {"n", "3"}, {"x", "4"}})},
        {"a new section, after an empty line", "[a]\nx=1", "s", values_of({{"p", "1"}, {"q", "2"}, {"p", ""}})},
        {"an empty file", "", "", values_of({{"p", "1"}, {"q", "2"}})},
        {"a section with only headers, then another section", "[a]\n[b]\nx=1\n[a]\n[c]\n", "a",
         values_of({{"p", "1"}, {"q", "2"}})},
        {"repeated blocks: the first line of a key is changed, new keys go last", "[a]\nx=1\n[b]\n[a]\nx=2\nbroken\n[c]\n",
         "a", values_of({{"x", "3"}, {"y", "4"}})},
        {"a key with spaces is written as given and read trimmed", "[a]\n", "a",
         values_of({{"k ", "1"}, {"k", "2"}, {" k", "3"}, {"k", "4"}})},
        {"a commented key is not the key", "[a]\n#k=1\n", "a", values_of({{"#k", "2"}, {"k", "3"}, {"#k", "4"}})},
        {"a new line that reads as a header moves the lines after it", "[a]\nx=1\n[b]\n", "a",
         values_of({{"[h", "]"}, {"z", "1"}, {"x", "2"}, {"w", "3"}})},
        {"a changed line that reads as a header", "[a]\n[x=1\ny=2\n", "a",
         values_of({{"[x", "]"}, {"y", "3"}, {"n", "4"}})},
        {"a section whose header does not read back as its name", "k=1\n", " s ",
         values_of({{"p", "1"}, {"q", "2"}, {"p", "3"}})},
        {"a key with an equals sign is found by what precedes it", "[a]\n", "a",
         values_of({{"k=j", "1"}, {"k", "2"}, {"k=j", "3"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ini ini = from_text(c.before);
        ini.set(c.section, c.values);
        std::vector<std::string> walked = from_text(c.before).lines;
        for (const Ini::KeyValue& kv : c.values) walk::set(walked, c.section, kv.key, kv.value);
        EXPECT_EQ(ini.lines, walked);
        for (const Ini::KeyValue& kv : c.values)
            EXPECT_EQ(ini.get(c.section, kv.key), walk::get(walked, c.section, kv.key)) << kv.key;
    }
}

// New keys come out as a hand-written file has them: one block per section, and one empty
// line before each next header, whether the keys arrive one set at a time, in runs, or in turn
// between two new sections (as the bindings are stored: a keyboard key, then a gamepad input).
TEST(IniIndex, NewKeysStandInOneBlockPerSection) {
    using Calls = std::vector<std::pair<const char*, std::vector<Ini::KeyValue>>>;
    const struct {
        const char* what;
        const char* before;
        Calls calls;
        const char* after;
    } cases[] = {
        {"two new sections in turn", "[features]\npreset=enhanced\n",
         {{"keyboard1", values_of({{"up", "Up"}})}, {"gamepad1", values_of({{"up", "dpup"}})},
          {"keyboard1", values_of({{"down", "Down"}})}, {"gamepad1", values_of({{"down", "dpdown"}})},
          {"keyboard1", values_of({{"coin", "5"}})}, {"gamepad1", values_of({{"coin", "back"}})}},
         "[features]\npreset=enhanced\n\n[keyboard1]\nup=Up\ndown=Down\ncoin=5\n\n"
         "[gamepad1]\nup=dpup\ndown=dpdown\ncoin=back\n"},
        {"a run into a new section, then one key into the section before it",
         "[features]\npreset=pure\n",
         {{"keyboard1", values_of({{"up", "Up"}, {"down", "Down"}})},
          {"keyboard2", values_of({{"up", "none"}, {"down", "none"}})},
          {"features", values_of({{"widescreen", "1"}})}},
         "[features]\npreset=pure\nwidescreen=1\n\n[keyboard1]\nup=Up\ndown=Down\n\n"
         "[keyboard2]\nup=none\ndown=none\n"},
        {"an existing section with blank lines after it, in the middle",
         "[a]\nx=1\n\n\n[b]\ny=2\n",
         {{"a", values_of({{"k", "1"}, {"j", "2"}})}, {"b", values_of({{"z", "3"}})}},
         "[a]\nx=1\nk=1\nj=2\n\n\n[b]\ny=2\nz=3\n"},
        {"a section of blank lines only", "[a]\n\n[b]\n",
         {{"a", values_of({{"k", "1"}, {"j", "2"}})}}, "[a]\nk=1\nj=2\n\n[b]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ini in_runs = from_text(c.before), one_by_one = from_text(c.before);
        for (const auto& [section, values] : c.calls) {
            in_runs.set(section, values);
            for (const Ini::KeyValue& kv : values) one_by_one.set(section, kv.key, kv.value);
        }
        EXPECT_EQ(in_runs.text(), c.after);
        EXPECT_EQ(one_by_one.text(), c.after);
    }
}

// Random files and random calls, single and in runs, over few sections and keys (spaced,
// commented, bracketed, with equals signs) so that they meet often: after each call the lines
// are the walk's and a random lookup reads the same.
TEST(IniIndex, AnyRunOfCallsReadsAndWritesAsAWalk) {
    const std::vector<std::string> sections = {"", "a", "b", " a", "[a]", "a=b"};
    const std::vector<std::string> keys = {"k", "j", "k ", " k", "#k", "[k", "k=1", "", "x"};
    const std::vector<std::string> values = {"1", "", "v ", "]", "=", "a=b"};
    const std::vector<std::string> file_lines = {"[a]", "[b]", "[ a ]", "k=1", " k = 2 ", "j=3", "#k=4",
                                                 "", "junk", "[a", "=5", "x=]"};
    std::mt19937 random(20261214);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int n = static_cast<int>(random() % 10); n > 0; --n) text += pick(file_lines) + "\n";
        Ini ini = from_text(text);
        std::vector<std::string> walked = ini.lines;
        for (int call = 0; call < 12; ++call) {
            const std::string section = pick(sections);
            std::vector<Ini::KeyValue> run;
            for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) run.push_back({"", pick(values)});
            std::vector<std::string> run_keys;  // the views of `run` need keys that stay put
            run_keys.reserve(run.size());
            for (Ini::KeyValue& kv : run) kv.key = run_keys.emplace_back(pick(keys));
            if (random() % 2) {
                ini.set(section, run);
            } else {
                for (const Ini::KeyValue& kv : run) ini.set(section, kv.key, kv.value);
            }
            for (const Ini::KeyValue& kv : run) walk::set(walked, section, kv.key, kv.value);
            ASSERT_EQ(ini.lines, walked) << "round " << round << ", call " << call << ", from:\n" << text;
            const std::string s = pick(sections), k = pick(keys);
            ASSERT_EQ(ini.get(s, k), walk::get(walked, s, k)) << "[" << s << "] " << k;
        }
    }
}

TEST(IniIndex, LinesChangedDirectlyAreFoundAfterReindex) {
    Ini ini = from_text("[a]\nk=1\n");
    ini.lines = {"[b]", "k=2", "[a]", "k=3"};
    ini.reindex();
    EXPECT_EQ(ini.get("a", "k"), "3");
    EXPECT_EQ(ini.get("b", "k"), "2");
    ini.set("a", "n", "4");
    EXPECT_EQ(ini.text(), "[b]\nk=2\n[a]\nk=3\nn=4\n");
}

TEST(IniIndex, EveryChangeCountsAsANewGeneration) {
    Ini ini = from_text("[a]\nk=1\n");
    uint64_t seen = ini.generation();
    const struct {
        const char* what;
        std::function<void(Ini&)> change;
    } changes[] = {
        {"changing a value", [](Ini& i) { i.set("a", "k", "2"); }},
        {"adding a key", [](Ini& i) { i.set("a", "n", "2"); }},
        {"a run of values", [](Ini& i) { i.set("b", values_of({{"x", "1"}})); }},
        {"reading the text again", [](Ini& i) { i.load_text("[a]\nk=1\n"); }},
        {"loading a missing file", [](Ini& i) { i.load(); }},
    };
    for (const auto& c : changes) {
        c.change(ini);
        EXPECT_NE(ini.generation(), seen) << c.what;
        seen = ini.generation();
    }
    (void)ini.get("a", "k");
    EXPECT_EQ(ini.generation(), seen) << "a lookup changes nothing";
}

// [SECTION] cost

namespace {

// A settings file of `keys` keys in section features between two other sections.
std::string file_of(int keys) {
    std::string text = "; kept\n[launcher]\npreset_chosen=1\n\n[features]\npreset=custom\n";
    for (int i = 0; i < keys; ++i) text += "feature_" + std::to_string(i) + " = " + std::to_string(i % 3) + "\n";
    text += "\n[other]\nz=1\n";
    return text;
}

}  // namespace

// A lookup parses the one line it reads, however many lines the file has; counted, not timed.
TEST(IniIndex, GetParsesOneLineWhateverTheFileHolds) {
    for (int keys : {1000, 10000}) {
        SCOPED_TRACE(keys);
        Ini ini = from_text(file_of(keys));
        const size_t before = ini.lines_parsed();
        for (int i = 0; i < 1000; ++i) {
            const int n = (i * 7919) % keys;
            ASSERT_EQ(ini.get("features", "feature_" + std::to_string(n)), std::to_string(n % 3));
        }
        EXPECT_EQ(ini.get("features", "missing"), "");
        EXPECT_EQ(ini.get("nowhere", "feature_1"), "");
        EXPECT_LE(ini.lines_parsed() - before, 1000u);
        // Changing a key that is there parses the new line only.
        const size_t before_set = ini.lines_parsed();
        ini.set("features", "feature_5", "7");
        EXPECT_LE(ini.lines_parsed() - before_set, 1u);
        EXPECT_EQ(ini.get("features", "feature_5"), "7");
    }
}

// A preset's switch writes a value for every feature: in one pass, new keys and changed ones
// alike, however many, and every other line stays where and what it was.
TEST(IniIndex, TenThousandValuesInOnePass) {
    size_t parsed_per_value[2] = {};
    const int counts[2] = {1000, 10000};
    for (int c = 0; c < 2; ++c) {
        const int keys = counts[c];
        SCOPED_TRACE(keys);
        // Half the keys are there (the even ones), half are new; the run gives them all.
        std::string text = "; kept\n[features]\npreset=pure\n";
        for (int i = 0; i < keys; i += 2) text += "f" + std::to_string(i) + "=\n";
        text += "\n[other]\nz=1\n";
        Ini ini = from_text(text);
        const std::vector<std::string> old_lines = ini.lines;
        std::vector<std::string> ids;
        ids.reserve(keys);
        std::vector<Ini::KeyValue> run;
        for (int i = 0; i < keys; ++i) run.push_back({ids.emplace_back("f" + std::to_string(i)), std::to_string(i % 2)});
        const size_t before = ini.lines_parsed();
        ini.set("features", run);
        const size_t parsed = ini.lines_parsed() - before;
        parsed_per_value[c] = parsed / static_cast<size_t>(keys);
        EXPECT_LE(parsed, 3u * (old_lines.size() + static_cast<size_t>(keys)));

        // The kept lines, the even keys changed where they were, then the odd ones in order
        // after the section's last key, above the empty line before [other].
        std::vector<std::string> expected = {"; kept", "[features]", "preset=pure"};
        for (int i = 0; i < keys; i += 2) expected.push_back("f" + std::to_string(i) + "=0");
        for (int i = 1; i < keys; i += 2) expected.push_back("f" + std::to_string(i) + "=1");
        expected.insert(expected.end(), {"", "[other]", "z=1"});
        EXPECT_EQ(ini.lines, expected);
        for (int i = 0; i < keys; i += 997) EXPECT_EQ(ini.get("features", ids[i]), std::to_string(i % 2));
        EXPECT_EQ(ini.get("other", "z"), "1");
    }
    EXPECT_EQ(parsed_per_value[0], parsed_per_value[1]) << "lines parsed per value grow with the run";
}
