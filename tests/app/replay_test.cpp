// Replays through the real binary: sessions recorded headless play back identically, a changed
// input is caught at its frame, damaged or mismatched files are refused; and object paths.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/replay.h"
#include "app/replay_session.h"
#include "app/replay_support.h"
#include "support/test_support.h"

namespace {

using nlohmann::json;
using ringmerge::app::ParseReplay;
using ringmerge::app::Replay;

using replay_support::Outcome;

// Records sessions with the real binary, plays the files back, and changes recorded lines to see
// that the change is caught. Two failures are kept apart: a file that is refused ends with code 2,
// while one that is accepted but parts from the game ends with code 1. Most tests start from
// RecordShort, split its file with Lines, edit a copy, and either write it with WriteLines for
// Binary or hand the text to ParseReplay in process. Object paths are tested without the binary,
// on an engine fixture.
class ReplayTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir{"replay"};

  // Each run overwrites the same stderr.txt, but the Outcome holds its own copy of the text, so
  // earlier outcomes stay usable after later runs. No data folder is added here; args must name
  // one where it matters.
  Outcome Binary(const std::string& args) { return replay_support::RunBinary(args, dir / "stderr.txt"); }

  std::string Path(const std::string& name) { return (dir / name).string(); }

  // Index 0 is the header, and index i is what a refusal calls line i + 1.
  std::vector<std::string> Lines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // Replaces what the file held and closes it on return, so the binary started next reads all of
  // it. No lines give an empty file.
  void WriteLines(const std::string& file, const std::vector<std::string>& lines) {
    std::ofstream out(file);
    for (const auto& l : lines) out << l << "\n";
  }

  // A short recorded session: the menu, a press of Play, a few taps, a pause (with a tap, frames
  // and a press while paused, all of which the game never gets) and resume.
  std::string RecordShort() {
    const std::string script = Path("s.txt");
    std::ofstream(script) << "frames 5\npress Play\nframes 90\ntap\nframes 60\n"
                             "pause\ntap\nframes 30\npress Settings\nresume\ntap\nframes 50\n";
    const std::string file = Path("short.replay");
    // Records in the data folder rec, so a store that a test sets there beforehand becomes the
    // recorded start. Other tests rely on the interval of 20: a divergence must show at a multiple
    // of 20, and a record of 21 frames must be refused.
    Outcome r = Binary("--headless --data-dir '" + Path("rec") + "' --script '" + script + "' --record '" + file +
                       "' --checkpoint-every 20");
    // This has to be EXPECT, because a fatal ASSERT can only stand in a function that returns
    // void.
    EXPECT_EQ(r.code, 0) << r.err;
    return file;
  }
};

// Twenty autoplay runs: four sessions of five runs on four seeds, each a case of its own.
class TwentyAutoplayRuns : public ReplayTest, public ::testing::WithParamInterface<int> {};

TEST_P(TwentyAutoplayRuns, ReplayIdentically) {
  const std::string file = Path("auto.replay");
  Outcome rec = Binary("--headless --autoplay --games 5 --seed " + std::to_string(GetParam()) + " --data-dir '" +
                       Path("rec") + "' --record '" + file + "'");
  ASSERT_EQ(rec.code, 0) << rec.err;
  const json figures = json::parse(rec.out, nullptr, false);
  ASSERT_EQ(figures.value("games", 0), 5) << rec.out;

  // The command names nothing but the file: the seed and the starting store are part of the
  // recording.
  Outcome play = Binary("--headless --replay '" + file + "'");
  EXPECT_EQ(play.code, 0) << play.err;
  const json result = json::parse(play.out, nullptr, false);
  EXPECT_EQ(result.value("replay", ""), "identical") << play.out;
  // The defaults differ, 0 against -1, so a frame count absent from both outputs cannot pass as
  // equal.
  EXPECT_EQ(result.value("frames", 0LL), figures.value("frames", -1LL));
}

INSTANTIATE_TEST_SUITE_P(FourSeeds, TwentyAutoplayRuns, ::testing::Values(7, 8, 9, 10));

TEST_F(ReplayTest, ReplayStartsFromTheRecordedStoreNotTheFolderGiven) {
  // The recording starts from a store with coins in it; the replay's own data folder has others.
  ASSERT_EQ(Binary("--data-dir '" + Path("rec") + "' --store-set OV_CA float 500").code, 0);
  // This must come after the balance is set in rec, so that the 500 is in the store the recording
  // starts from.
  const std::string file = RecordShort();
  ASSERT_EQ(Binary("--data-dir '" + Path("other") + "' --store-set OV_CA float 3").code, 0);
  // The folder other already holds a store, so the replay is accepted only with --replace-store.
  // Code 0 then means that the game followed the recording, although this folder held 3 and not
  // 500.
  Outcome play = Binary("--headless --replay '" + file + "' --data-dir '" + Path("other") + "' --replace-store");
  EXPECT_EQ(play.code, 0) << play.err;
}

// The order of the runs matters: the refused one must be seen to leave the balance at 3 before the
// last one replaces it. The run on the folder fresh shows that the flag is not needed where there
// is no store.
TEST_F(ReplayTest, AFolderGivenThatHoldsAStoreIsReplacedOnlyWhenAsked) {
  const std::string file = RecordShort();
  ASSERT_EQ(Binary("--data-dir '" + Path("player") + "' --store-set OV_CA float 3").code, 0);
  // Starts the binary again on each call, so it gives what is on disk at that moment and not a
  // value kept from before.
  auto balance = [&] { return json::parse(Binary("--dump-store --data-dir '" + Path("player") + "'").out)["OV_CA"]; };
  Outcome refused = Binary("--headless --replay '" + file + "' --data-dir '" + Path("player") + "'");
  EXPECT_EQ(refused.code, 2) << refused.err;
  EXPECT_NE(refused.err.find("holds a save store"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--replace-store"), std::string::npos) << refused.err;
  EXPECT_EQ(balance()["value"], 3.0) << "the player's progress is kept";
  EXPECT_EQ(Binary("--headless --replay '" + file + "' --data-dir '" + Path("fresh") + "'").code, 0)
      << "a folder without a store takes the recorded one";
  EXPECT_EQ(Binary("--headless --replay '" + file + "' --data-dir '" + Path("player") + "' --replace-store").code, 0);
  // The recording starts from a store where no test has set 3, so any other value shows the
  // replacement. A missing entry reads as null, which also differs from 3.0.
  EXPECT_NE(balance()["value"], 3.0);
  Outcome help = Binary("--help");
  EXPECT_NE(help.out.find("--replace-store"), std::string::npos) << help.out;
}

TEST_F(ReplayTest, AReplayThatPartsWaysWithTheGameSaysWhereAndShowsBothStates) {
  const std::vector<std::string> good = Lines(RecordShort());
  // A line without a t field gives an empty kind and so matches none of the kinds searched for.
  auto kind = [](const std::string& line) { return json::parse(line).value("t", ""); };
  // Gives good.size() when nothing matches. The edits below use the result as an index without a
  // check, so the recording must hold a click and a down; the press of Play and the taps in
  // RecordShort are there for that.
  auto first = [&](const std::string& t) {
    size_t i = 0;
    while (i < good.size() && kind(good[i]) != t) ++i;
    return i;
  };
  // Keeps overwriting found up to the end of the file, so the last match wins. With that reading
  // gone, the recording has no later one to give the game in its place.
  auto last = [&](const std::string& t, const std::string& what) {
    size_t found = good.size();
    for (size_t i = 0; i < good.size(); ++i)
      if (kind(good[i]) == t && json::parse(good[i]).value("what", "") == what) found = i;
    return found;
  };
  // An index past the end removes nothing. The replay would then match, and the case would fail on
  // its exit code.
  auto without = [&](size_t at) {
    std::vector<std::string> l = good;
    if (at < l.size()) l.erase(l.begin() + static_cast<long>(at));
    return l;
  };
  std::vector<std::string> badClick = good, extraReading = good, escClick = good, belAction = good;
  badClick[first("click")] = R"({"t":"click","path":"Canvas/Nothing"})";
  // Terminal control bytes in the file reach the terminal escaped, as a script's do.
  escClick[first("click")] = R"({"t":"click","path":"Canvas/\u001b]0;owned\u0007"})";
  // Index 1 is the first place after the header, so the action is played before any recorded
  // input.
  belAction.insert(belAction.begin() + 1, R"({"t":"console-action","label":"ring\u0007\u001b[2J"})");
  // The place before the last line keeps the end record last, since the parser refuses whatever
  // follows it. The game has taken all the readings it needs by then, which leaves exactly this 1
  // over.
  extraReading.insert(extraReading.end() - 1, R"({"t":"reading","what":"clock","v":1.0})");
  // Frames before the first tap: it shows after them.
  long long framesBeforeTap = 0;
  // One frames record stands for n frames, so the counts are added up and not the records. With a
  // checkpoint every 20 frames, a stretch of 90 cannot stand in one record.
  for (size_t i = 0; i < first("down"); ++i)
    if (kind(good[i]) == "frames") framesBeforeTap += json::parse(good[i])["n"].get<long long>();

  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* message;
  };
  // Each entry is a valid file that the parser accepts but the game cannot follow, so the expected
  // code is 1. The first entry is used again by its index after the loop and has to stay first.
  const std::vector<Case> cases = {
      {"a tap taken away", without(first("down")), "the state differs at a checkpoint"},
      {"a click on a button that is not there", badClick, "the recorded click on 'Canvas/Nothing' finds no button"},
      {"the last clock reading taken away", without(last("reading", "clock")),
       "the game read clock where the recording has no more readings"},
      {"a reading the game never asks for", extraReading, "1 recorded readings were never asked for"},
      {"a click path with ESC and BEL", escClick, "the recorded click on 'Canvas/\\x1b]0;owned\\x07' finds no button"},
      {"a console label with BEL and ESC", belAction, "no console action labelled 'ring\\x07\\x1b[2J'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Path("changed.replay");
    WriteLines(file, c.lines);
    Outcome play = Binary("--headless --replay '" + file + "'");
    EXPECT_EQ(play.code, 1) << play.err;
    EXPECT_NE(play.err.find(c.message), std::string::npos) << play.err;
    EXPECT_NE(play.err.find("recorded: "), std::string::npos) << play.err;
    EXPECT_NE(play.err.find("replayed: {"), std::string::npos) << play.err;
    EXPECT_EQ(play.err.find_first_of("\x1b\x07"), std::string::npos) << "no raw control byte reaches the terminal";
  }
  // The missing tap is caught at the first checkpoint after it, not before.
  WriteLines(Path("changed.replay"), cases[0].lines);
  // The first case is played once more, now for the frame number in its message.
  const std::string err = Binary("--headless --replay '" + Path("changed.replay") + "'").err;
  const auto at = err.find("differs at frame ");
  ASSERT_NE(at, std::string::npos) << err;
  // The text searched for is 17 characters long with its final space, so at + 17 is the first
  // digit. stoll stops at the first character that is not part of the number.
  const long long frame = std::stoll(err.substr(at + 17));
  // States are compared at checkpoints, so the lost tap shows at a multiple of 20 later than the
  // tap itself. If 95 frames came before it, the next checkpoint would be at 100.
  EXPECT_GT(frame, framesBeforeTap);
  EXPECT_EQ(frame % 20, 0);
}

// A checkpoint whose dump nests 100,000 arrays deep (200 KB), well formed but for its hash.
const std::string kDeepCheck =
    "{\"t\":\"check\",\"frame\":0,\"hash\":\"0000000000000000\",\"dump\":{\"x\":" + std::string(100000, '[') +
    std::string(100000, ']') + "}}";

TEST_F(ReplayTest, DamagedOrMismatchedReplaysAreRefused) {
  const std::vector<std::string> good = Lines(RecordShort());
  ASSERT_GT(good.size(), 4u);
  // Parses the header of a copy, applies the change and writes it back. The other lines stay as
  // recorded, so whatever is refused comes from the header.
  auto header = [&](const std::function<void(json&)>& change) {
    std::vector<std::string> l = good;
    json h = json::parse(l[0]);
    change(h);
    l[0] = h.dump();
    return l;
  };
  // Changes the first record of this kind and stops there. If there were none, the file would stay
  // good, ParseReplay would accept it and the case would fail.
  auto record = [&](const std::string& kind, const std::function<void(json&)>& change) {
    std::vector<std::string> l = good;
    for (auto& line : l)
      if (json j = json::parse(line); j.value("t", "") == kind) {
        change(j);
        line = j.dump();
        break;
      }
    return l;
  };
  auto with = [&](std::vector<std::string> l, size_t at, std::string line) {
    l.insert(l.begin() + static_cast<long>(at), std::move(line));
    return l;
  };
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* message;
  };
  // The message is checked beside the refusal, since a file refused for some other reason would
  // otherwise pass. The texts with version 3 here and version 2 further down are tied to
  // kReplayFormat being 2, and have to change together with it.
  const std::vector<Case> cases = {
      {"empty file", {}, "empty"},
      {"not JSON", {"{\"replay\":"}, "not a JSON line"},
      {"a dump nested 100,000 deep", with(good, 1, kDeepCheck), "nested deeper than 64 levels"},
      {"no header", std::vector<std::string>(good.begin() + 1, good.end()), "not a ringmerge replay"},
      {"header mark of another type", header([](json& h) {
         // An array stands where the mark belongs. It must be refused like a missing mark and not
         // end in a type exception.
         h["replay"] = {1080, 1920};
       }),
       "not a ringmerge replay"},
      {"another format", header([](json& h) { h["format"] = ringmerge::app::kReplayFormat + 1; }), "format version 3"},
      {"format 1, whose paused frames ran the game", header([](json& h) { h["format"] = 1; }), "format version 1"},
      {"cut short", std::vector<std::string>(good.begin(), good.end() - 1), "no end record"},
      {"record after the end", with(good, good.size(), "{\"t\":\"pause\",\"on\":true}"), "after the end"},
      {"unknown record", with(good, 1, "{\"t\":\"teleport\"}"), "unknown record kind"},
      {"seed below zero", header([](json& h) { h["seed"] = -1; }), "seed"},
      {"screen too small", header([](json& h) {
         h["screen"] = {10, 1920};
       }),
       "screen"},
      {"zero frame time", header([](json& h) { h["fixedDt"] = 0; }), "fixedDt"},
      // Positive doubles that are 0 or subnormal as the float a frame's time is kept in.
      {"frame time of 1e-50", header([](json& h) { h["fixedDt"] = 1e-50; }), "fixedDt is not a duration from 0.0001"},
      {"frame time of 1e-40", header([](json& h) { h["fixedDt"] = 1e-40; }), "fixedDt is not a duration from 0.0001"},
      {"frames of 1e-50 s", record("frames", [](json& j) { j["dt"] = 1e-50; }), "dt from 0.0001 to 1"},
      {"frames of 50 us", record("frames", [](json& j) { j["dt"] = 5e-5; }), "dt from 0.0001 to 1"},
      // A few bytes once played for days: counts are bounded, and the header's checkpoint
      // interval holds.
      {"frames of 2^40", record("frames", [](json& j) { j["n"] = 1LL << 40; }), "frames needs n from 1 to 4294967296"},
      {"more frames than the checkpoints promise", record("frames", [](json& j) { j["n"] = 21; }),
       "21 frames without a checkpoint; the header promises one every 20"},
      {"store value of another type", header([](json& h) {
         // The entry says int but holds a fraction, which must be refused and not rounded to 1 or
         // 2.
         h["store"] = {{{"key", "k"}, {"type", "int"}, {"value", 1.5}}};
       }),
       "does not hold"},
      {"store int beyond 32 bits", header([](json& h) {
         // 2^40 cut to its low 32 bits would be 0, a valid int with the wrong value.
         h["store"] = {{{"key", "k"}, {"type", "int"}, {"value", 1LL << 40}}};
       }),
       "does not hold"},
      {"store float beyond float", header([](json& h) {
         // The largest float is about 3.4e38, so no finite float can hold 1e300.
         h["store"] = {{{"key", "k"}, {"type", "float"}, {"value", 1e300}}};
       }),
       "does not hold"},
      {"frames of negative time", record("frames", [](json& j) { j["dt"] = -0.1; }), "dt"},
      {"zero frames", record("frames", [](json& j) { j["n"] = 0; }), "n from 1 to"},
      {"pointer far away", record("down", [](json& j) { j["x"] = 1e30; }), "finite x and y"},
      {"pointer not a number", record("down", [](json& j) { j["y"] = "nan"; }), "finite x and y"},
      {"unknown key", with(good, 1, "{\"t\":\"key-down\",\"key\":\"Q\"}"), "known key"},
      {"checkpoint off its frame", record("check", [](json& j) { j["frame"] = j["frame"].get<long long>() + 1; }),
       "frames came before it"},
      {"checkpoint hash not its dump", record("check", [](json& j) { j["dump"]["score"] = 99999; }),
       "not the hash of its dump"},
      {"ad of another kind", with(good, 1, "{\"t\":\"ad\",\"what\":\"skip\"}"), "close-by-player or close"},
      {"reading not finite", with(good, 1, "{\"t\":\"reading\",\"what\":\"clock\",\"v\":\"inf\"}"), "finite value"},
  };
  // These cases call the parser directly. The lines are joined as WriteLines would write them, so
  // the first case, which has none, gives an empty text. The Replay and the error are new each
  // time, so no message is left over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    for (const auto& l : c.lines) text += l + "\n";
    Replay r;
    std::string error;
    EXPECT_FALSE(ParseReplay(text, r, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }

  // The binary refuses with exit 2 and says why: a damaged file, another format, other assets.
  const std::string file = Path("bad.replay");
  // From here on the same bad.replay is overwritten for each refusal and given to the binary, to
  // check the exit code and the text a user sees.
  WriteLines(file, header([](json& h) { h["format"] = 1; }));
  Outcome format = Binary("--headless --replay '" + file + "'");
  EXPECT_EQ(format.code, 2);
  EXPECT_NE(format.err.find("format version 1; this ringmerge plays version 2 only"), std::string::npos) << format.err;

  // The same seed plays another game in another version (its random draws changed in 0.2.0).
  WriteLines(file, header([](json& h) { h["game"] = "0.1.0"; }));
  Outcome version = Binary("--headless --replay '" + file + "'");
  EXPECT_EQ(version.code, 2);
  // RINGMERGE_VERSION has to be a string literal, as it is joined with its neighbours when
  // compiled. The expected text therefore follows the version of the build.
  EXPECT_NE(version.err.find("recorded by ringmerge 0.1.0, this is " RINGMERGE_VERSION ": refused"), std::string::npos)
      << version.err;

  // The rest of the header still fits this build, so the refusal can only come from the assets
  // field.
  WriteLines(file, header([](json& h) { h["assets"] = "0123456789abcdef"; }));
  Outcome assets = Binary("--headless --replay '" + file + "'");
  EXPECT_EQ(assets.code, 2);
  EXPECT_NE(assets.err.find("other settings assets"), std::string::npos) << assets.err;

  // The 573-byte file that played for days: refused at once.
  const json head = json::parse(good[0]);
  json huge = head;
  huge["checkpointEvery"] = 1000000;
  WriteLines(file, {huge.dump(), R"({"t":"frames","n":1099511627776,"dt":0.016666668})",
                    R"({"t":"end","frame":1099511627776,"hash":")" + ringmerge::app::HashDump(json::object()) +
                        R"(","dump":{}})"});
  Outcome days = Binary("--headless --replay '" + file + "'");
  EXPECT_EQ(days.code, 2);
  EXPECT_NE(days.err.find("line 2: frames needs n from 1 to 4294967296"), std::string::npos) << days.err;
  // Built, a value this deep overflowed the stack when it was copied, hashed or dumped.
  WriteLines(file, with(good, 1, kDeepCheck));
  Outcome deep = Binary("--headless --replay '" + file + "'");
  EXPECT_EQ(deep.code, 2) << deep.err;
  EXPECT_NE(deep.err.find("line 2: a line nested deeper than 64 levels"), std::string::npos) << deep.err;

  // A file that is missing has a message of its own, apart from paths that exist but are not
  // regular files.
  Outcome missing = Binary("--headless --replay '" + Path("absent.replay") + "'");
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("cannot read the replay"), std::string::npos) << missing.err;
  // A FIFO once waited for a writer for ever; a folder or a device is no replay either.
  ASSERT_EQ(::mkfifo(Path("pipe.replay").c_str(), 0600), 0);
  std::filesystem::create_directory(Path("folder.replay"));
  // Reading /dev/zero never reaches an end, and opening a FIFO to read waits for a writer, so
  // these runs end only if the kind of the path is checked before it is read.
  for (const std::string& path : {Path("pipe.replay"), Path("folder.replay"), std::string("/dev/zero")}) {
    Outcome r = Binary("--headless --replay '" + path + "'");
    EXPECT_EQ(r.code, 2) << path;
    EXPECT_NE(r.err.find("is not a regular file"), std::string::npos) << r.err;
  }
}

// ObjectPath and ObjectAtPath must undo each other: the path written for an object has to lead
// back to that very object and not to one of the same name.
TEST(ObjectPathTest, PathsFindTheSameObjectAmongNamesakesAndOddNames) {
  testing_support::EngineFixture f;
  auto& e = f.engine();
  eng::Object* canvas = e.CreateObject("Canvas");
  eng::Object* first = e.CreateObject("Button", canvas);
  eng::Object* second = e.CreateObject("Button", canvas);
  // The name holds the level separator, the index mark and a backslash. Written without escapes,
  // a/b would read as two levels and #2 as an index.
  eng::Object* odd = e.CreateObject("a/b#2\\c", second);
  e.CreateObject("Canvas");  // a second root of the same name
  // The second root named Canvas exists by now, so canvas is itself one of two namesakes here.
  for (eng::Object* o : {canvas, first, second, odd}) {
    const std::string path = ringmerge::app::ObjectPath(*o);
    EXPECT_EQ(ringmerge::app::ObjectAtPath(e, path), o) << path;
  }
  // Namesakes under one parent are counted from 0, so the second Button is #1.
  EXPECT_EQ(ringmerge::app::ObjectPath(*second), "Canvas/Button#1");
  // A destroyed namesake before it does not move the index of the one that stays.
  e.Destroy(first);
  // With first destroyed, second is the one Button left under Canvas, and the path without an
  // index finds it.
  EXPECT_EQ(ringmerge::app::ObjectAtPath(e, "Canvas/Button"), second);
  // In turn these are an empty path, an empty level, an index that is no number, a backslash with
  // nothing after it, and a name no root has. The answer is null and not the nearest match.
  for (const char* bad : {"", "Canvas//Button", "Canvas/Button#x", "Canvas\\", "Nothing"})
    EXPECT_EQ(ringmerge::app::ObjectAtPath(e, bad), nullptr) << bad;
}

}  // namespace
