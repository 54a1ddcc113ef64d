// End-to-end: the output-file summary of a run that writes a text cut, a text
// grid and an EDI cut names the object of each file; the run's own files
// (command, object, log and result files) belong to no object, and plot
// files are entered under their own names. The summary is found again after
// a change of the working folder, two runs in one folder each get one of
// their own, any file name gives well-formed XML, and a summary that cannot
// be made is warned about.
#include <gtest/gtest.h>

#include <expat.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/lsi_capture.hpp"
#include "run/ordinary_user_support.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

class SummaryRun : public RunFolderTest {
 protected:
  SummaryRun() : RunFolderTest("summary_run") {}
  // Path -> Object of every File entry of the run's summary.
  std::map<std::string, std::string> objects() {
    std::map<std::string, std::string> out;
    int summaries = 0;
    for (const auto& e : fs::directory_iterator(folder_.path())) {
      if (e.path().extension() != ".xml") continue;
      ++summaries;
      const std::string xml = read_file(e.path());
      const std::regex entry("<File Path=\"([^\"]*)\"[^>]* Object=\"([^\"]*)\"");
      for (std::sregex_iterator m(xml.begin(), xml.end(), entry), end; m != end; ++m)
        out[(*m)[1]] = (*m)[2];
    }
    EXPECT_EQ(summaries, 1);
    return out;
  }
};

TEST_F(SummaryRun, EntriesNameTheirObjects) {
  folder_.write("model.kob",
                "freq  frequency (frequency_list: sequence(10 GHz))\n"
                "cs    coor_sys ()\n"
                "feed  simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(cs),\n"
                "      taper_angle: 30, taper: sequence(-12, -12))\n"
                "cut_a  spherical_cut (coor_sys: ref(cs), theta_range: struct(start: -90, end: 90, np: 7),\n"
                "       phi_range: struct(start: 0, end: 90, np: 2))\n"
                "grid_a  spherical_grid (coor_sys: ref(cs), x_range: struct(start: -0.5, end: 0.5, np: 3),\n"
                "        y_range: struct(start: -0.5, end: 0.5, np: 3))\n"
                "edi_a  spherical_cut (coor_sys: ref(cs), theta_range: struct(start: -90, end: 90, np: 7),\n"
                "       phi_range: struct(start: 0, end: 90, np: 2), file_format: edi)\n");
  folder_.write("run.cmf",
                "FILES READ ALL model.kob\n"
                "COMMAND OBJECT cut_a get_field (source: sequence(ref(feed)))\n"
                "COMMAND OBJECT grid_a get_field (source: sequence(ref(feed)))\n"
                "COMMAND OBJECT edi_a get_field (source: sequence(ref(feed)))\n"
                "QUIT\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path());
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::map<std::string, std::string> expected = {
      {"run.cmf", "unknown"},   {"model.kob", "unknown"}, {"vexil.log", "unknown"},
      {"vexil.out", "unknown"}, {"cut_a.cut", "cut_a"},   {"grid_a.grd", "grid_a"},
      {"edi_a.edx", "edi_a"}};
  EXPECT_EQ(objects(), expected);
}

// Plot files are written beside their name and renamed: each file written is
// entered once under its own name, with type, format and object unknown, and
// no temporary file is entered.
TEST_F(SummaryRun, PlotFilesAreEnteredUnderTheirNames) {
  folder_.write("model.kob",
                "cs     coor_sys ()\n"
                "axes   coor_sys_plot (axis_length: 50 cm, objects: sequence(ref(cs)))\n"
                "dxf    plot_settings (file_name: \"antenna.dxf\")\n"
                "ogl    plot_settings (file_name: \"antenna.ogl\")\n");
  folder_.write("run.cmf",
                "FILES READ ALL model.kob\n"
                "COMMAND OBJECT dxf obsolete_get_dxf_plot ()\n"
                "COMMAND OBJECT ogl get_ogl_plot ()\n"
                "QUIT\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path());
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::map<std::string, std::string> expected = {
      {"run.cmf", "unknown"},   {"model.kob", "unknown"},   {"vexil.log", "unknown"},
      {"vexil.out", "unknown"}, {"antenna.dxf", "unknown"}, {"antenna.ogl", "unknown"}};
  EXPECT_EQ(objects(), expected);
  for (const auto& e : fs::directory_iterator(folder_.path())) {
    if (e.path().extension() != ".xml") continue;
    const std::string xml = read_file(e.path());
    for (const char* file : {"antenna.dxf", "antenna.ogl"}) {
      const std::string entry =
          std::string("<File Path=\"") + file + "\" Type=\"unknown\" Format=\"unknown\" Object=\"unknown\"/>";
      const std::size_t at = xml.find(entry);
      EXPECT_NE(at, std::string::npos) << file << "\n" << xml;
      EXPECT_EQ(xml.find(entry, at + 1), std::string::npos) << file << " entered twice\n" << xml;
    }
  }
}

// The Path values of the File entries, or nothing when the text is not
// well-formed XML (then well_formed is false).
std::vector<std::string> summary_paths(const std::string& xml, bool& well_formed) {
  struct Ctx { std::vector<std::string> paths; } ctx;
  XML_Parser p = XML_ParserCreate(nullptr);
  XML_SetUserData(p, &ctx);
  XML_SetStartElementHandler(p, [](void* data, const XML_Char* name, const XML_Char** atts) {
    if (std::string(name) != "File") return;
    for (int i = 0; atts[i]; i += 2)
      if (std::string(atts[i]) == "Path") static_cast<Ctx*>(data)->paths.push_back(atts[i + 1]);
  });
  well_formed = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(p);
  return well_formed ? ctx.paths : std::vector<std::string>{};
}

// The summaries (*.xml) of a folder.
std::vector<fs::path> summaries_in(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".xml") out.push_back(e.path());
  return out;
}

const char* const kFeedAndCut =
    "freq  frequency (frequency_list: sequence(10 GHz))\n"
    "cs    coor_sys ()\n"
    "feed  simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(cs),\n"
    "      taper_angle: 30, taper: sequence(-12, -12))\n"
    "cut_a  spherical_cut (coor_sys: ref(cs), theta_range: struct(start: -90, end: 90, np: 7),\n"
    "       phi_range: struct(start: 0, end: 90, np: 2))\n";

// After "CUSTOMIZE DIRECTORY sub" the file written there is entered in the
// summary the run made in its first folder (it was looked for in sub and
// dropped without a word), by the path that leads to it from there.
TEST_F(SummaryRun, EntriesReachTheSummaryAfterAChangeOfFolder) {
  fs::create_directories(folder_.path() / "sub");
  folder_.write("model.kob", kFeedAndCut);
  folder_.write("run.cmf",
                "FILES READ ALL model.kob\n"
                "CUSTOMIZE DIRECTORY sub\n"
                "COMMAND OBJECT cut_a get_field (source: sequence(ref(feed)))\n"
                "QUIT\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path());
  ASSERT_EQ(finding(r), "");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  ASSERT_TRUE(folder_.exists("sub/cut_a.cut"));
  EXPECT_TRUE(summaries_in(folder_.path() / "sub").empty());
  const std::map<std::string, std::string> expected = {
      {"run.cmf", "unknown"},   {"model.kob", "unknown"}, {"vexil.log", "unknown"},
      {"vexil.out", "unknown"}, {"sub/cut_a.cut", "cut_a"}};
  EXPECT_EQ(objects(), expected);
}

// Every Path of a summary leads to its file from the summary's folder,
// wherever the run's working folder was when the file was written.
TEST_F(SummaryRun, EntryPathsLeadFromTheSummarysFolder) {
  const struct {
    const char* commands;
    const char* summary;
    std::set<std::string> paths;
  } cases[] = {
      {"write_output_file_summary s.xml\nfiles read all model.kob\ncustomize directory sub\n",
       "s.xml", {"model.kob", "sub/cut_a.cut"}},
      {"files read all model.kob\ncustomize directory sub\nwrite_output_file_summary ../s.xml\n",
       "s.xml", {"sub/cut_a.cut"}},
      {"files read all model.kob\ncustomize directory sub\nwrite_output_file_summary s.xml\n"
       "customize directory ..\n",
       "sub/s.xml", {"../cut_a.cut"}},
      {"write_output_file_summary sub/deeper/s.xml\nfiles read all model.kob\n",
       "sub/deeper/s.xml", {"../../model.kob", "../../cut_a.cut"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    fs::create_directories(folder_.path() / "sub" / "deeper");
    folder_.write("model.kob", kFeedAndCut);
    folder_.write("run.cmf", std::string(c.commands) +
                                 "command object cut_a get_field (source: sequence(ref(feed)))\nquit\n");
    const RunResult r = run_vexil({"run.cmf"}, folder_.path());
    ASSERT_EQ(finding(r), "");
    ASSERT_EQ(r.exit_status, 0) << r.out;
    const fs::path summary = folder_.path() / c.summary;
    bool well_formed = false;
    const std::vector<std::string> paths = summary_paths(read_file(summary), well_formed);
    EXPECT_TRUE(well_formed) << summary;
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), c.paths);
    for (const std::string& p : paths) EXPECT_TRUE(fs::exists(summary.parent_path() / p)) << p;
    fs::remove_all(folder_.path() / "sub");
    for (const auto& e : fs::directory_iterator(folder_.path())) fs::remove_all(e.path());
  }
}

// The working folder holding the summary renamed between two commands: a
// cut named as the summary by its bare name is still refused as the
// summary, which keeps its entries and stays well-formed.
TEST_F(SummaryRun, TheSummaryIsRefusedAsAnOutputAfterItsFolderWasRenamed) {
  const fs::path w = folder_.path() / "W", wx = folder_.path() / "WX";
  fs::create_directories(w);
  folder_.write("W/model.kob", std::string(kFeedAndCut) +
                                   "over  spherical_cut (coor_sys: ref(cs), theta_range: struct(start: -90, end: 90, "
                                   "np: 7), phi_range: struct(start: 0, end: 90, np: 2), file_name: \"s.xml\")\n");
  folder_.write("W/run.cmf", "write_output_file_summary s.xml\nfiles read all model.kob\n"
                             "command object cut_a get_field (source: sequence(ref(feed)))\n"
                             "system mv " + w.string() + " " + wx.string() + "\n"
                             "command object over get_field (source: sequence(ref(feed)))\nquit\n");
  const RunResult r = run_vexil({"run.cmf"}, w);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(vexil::test::joined_words(r.out), "The file s.xml is the output-file summary s.xml of this run"))
      << r.out;
  bool well_formed = false;
  const std::vector<std::string> paths = summary_paths(read_file(wx / "s.xml"), well_formed);
  EXPECT_TRUE(well_formed) << read_file(wx / "s.xml");
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), (std::set<std::string>{"model.kob", "cut_a.cut"}));
}

// A summary someone else writes over while the run goes on (here the shell)
// gets no more entries, and the run says so once.
TEST_F(SummaryRun, ASummaryWrittenOverIsWarnedAboutOnce) {
  folder_.write("model.kob", kFeedAndCut);
  folder_.write("run.cmf",
                "write_output_file_summary s.xml\nfiles read all model.kob\n"
                "system echo other text > s.xml\n"
                "command object cut_a get_field (source: sequence(ref(feed)))\n"
                "files read all second.kob\nquit\n");
  folder_.write("second.kob", "c2  coor_sys ()\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path());
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  const std::string screen = vexil::test::joined_words(r.out);
  const std::string warning = "WARNING: The output-file summary " + folder_.file("s.xml") +
                              " has no end line </OutputFiles>; entries are lost";
  const std::size_t at = screen.find(warning);
  EXPECT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(screen.find("WARNING:", at + 1), std::string::npos) << r.out;
  EXPECT_EQ(folder_.read("s.xml"), "other text\n");
}

// Two runs of one command file started at once in one folder, each with its
// own result and log file: each run makes a summary of its own, none takes a
// summary another run made (here made beforehand for every second the runs
// may start in), and each summary holds all the entries of its run.
TEST_F(SummaryRun, TwoRunsAtOnceInOneFolderEachKeepTheirOwnSummary) {
  folder_.write("model.kob", "cs  coor_sys ()\n");
  folder_.write("run.cmf", "FILES READ ALL model.kob\nQUIT\n");
  // Summaries of other runs under every name these runs may choose first.
  std::set<fs::path> others;
  for (const std::string& stamp : second_stamps(-5, 600)) {
    const std::string name = "run_" + stamp + ".xml";
    folder_.write(name, "another run\n");
    others.insert(folder_.path() / name);
  }
  Child a(vexil9_exe(), {"run.cmf", "a.out", "a.log"}, folder_.path());
  Child b(vexil9_exe(), {"run.cmf", "b.out", "b.log"}, folder_.path());
  const RunResult ra = a.finish(120), rb = b.finish(120);
  ASSERT_EQ(finding(ra), "");
  ASSERT_EQ(finding(rb), "");
  ASSERT_EQ(ra.exit_status, 0) << ra.out;
  ASSERT_EQ(rb.exit_status, 0) << rb.out;
  std::set<std::set<std::string>> entries;
  for (const fs::path& xml : summaries_in(folder_.path())) {
    if (others.count(xml) != 0) {
      EXPECT_EQ(read_file(xml), "another run\n") << xml;
      continue;
    }
    bool well_formed = false;
    const std::vector<std::string> paths = summary_paths(read_file(xml), well_formed);
    EXPECT_TRUE(well_formed) << xml;
    entries.insert(std::set<std::string>(paths.begin(), paths.end()));
  }
  const std::set<std::set<std::string>> expected = {
      {"run.cmf", "model.kob", "a.log", "a.out"}, {"run.cmf", "model.kob", "b.log", "b.out"}};
  EXPECT_EQ(entries, expected);
}

// File names are bytes: a result file named in Latin-1 still gives a summary
// that is well-formed XML, its name read as Latin-1.
TEST_F(SummaryRun, Latin1FileNameGivesWellFormedXml) {
  folder_.write("run.cmf", "QUIT\n");
  const RunResult r = run_vexil({"run.cmf", "r\xE9sult.out"}, folder_.path());
  ASSERT_EQ(finding(r), "");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::vector<fs::path> xml = summaries_in(folder_.path());
  ASSERT_EQ(xml.size(), 1u);
  bool well_formed = false;
  const std::vector<std::string> paths = summary_paths(read_file(xml[0]), well_formed);
  EXPECT_TRUE(well_formed) << read_file(xml[0]);
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()),
            (std::set<std::string>{"run.cmf", "vexil.log", "r\xC3\xA9sult.out"}));
}

// The summary's name is the command file's without its extension: the dot of
// a folder name ("proj.v2/run") is no extension.
TEST_F(SummaryRun, ExtensionIsCutAtTheFileNamesLastDot) {
  fs::create_directories(folder_.path() / "proj.v2");
  folder_.write("proj.v2/run", "QUIT\n");
  const RunResult r = run_vexil({"proj.v2/run"}, folder_.path());
  ASSERT_EQ(finding(r), "");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(summaries_in(folder_.path()).empty());
  const std::vector<fs::path> xml = summaries_in(folder_.path() / "proj.v2");
  ASSERT_EQ(xml.size(), 1u);
  EXPECT_TRUE(std::regex_match(xml[0].filename().string(), std::regex("run_[0-9]{8}_[0-9]{6}\\.xml")))
      << xml[0];
}

// A summary that cannot be made (here: beside a command file in a folder an
// ordinary user may not write) is warned about; the run goes on and ends well.
TEST_F(SummaryRun, SummaryThatCannotBeMadeIsWarnedAbout) {
  fs::create_directory(folder_.path() / "ro");
  folder_.write("ro/run.cmf", "QUIT\n");
  fs::permissions(folder_.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read |
                                             fs::perms::others_exec);
  const RunResult r = run_vexil_as_ordinary_user({"ro/run.cmf"}, folder_.path());
  fs::permissions(folder_.path() / "ro", fs::perms::all);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  const std::string screen = vexil::test::joined_words(r.out);
  EXPECT_TRUE(std::regex_search(screen, std::regex("WARNING: The output-file summary " + folder_.path().string() +
                                                   "/ro/run_[0-9]{8}_[0-9]{6}\\.xml cannot be created: "
                                                   "Permission denied")))
      << r.out;
  EXPECT_TRUE(summaries_in(folder_.path()).empty());
  EXPECT_TRUE(summaries_in(folder_.path() / "ro").empty());
}

// A command file name too long for the summary's first name (the name and
// "_YYYYMMDD_HHMMSS.xml" more than the 255 bytes of a folder entry) gives a
// summary all the same: the command file's part is cut at its end as far as
// the entry needs, never inside a UTF-8 character.
TEST_F(SummaryRun, ALongCommandFileNameGivesASummaryNameCutToFit) {
  const std::string e_acute = "\xC3\xA9";
  std::string accents;
  for (int i = 0; i < 118; ++i) accents += e_acute;
  const struct {
    std::string cmf;
    std::string stem;  // the command file's part of the summary name
  } cases[] = {
      {std::string(235, 'a') + ".cmf", std::string(235, 'a')},       // fits just so
      {std::string(236, 'b') + ".cmf", std::string(235, 'b')},
      {std::string(236, 'c'), std::string(235, 'c')},                // no extension
      {std::string(251, 'd'), std::string(235, 'd')},
      {std::string(247, 'e') + ".cmf", std::string(235, 'e')},
      {accents + ".cmf", accents.substr(0, 234)},                    // 236 bytes: one byte over
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmf.size());
    folder_.write(c.cmf, "QUIT\n");
    const RunResult r = run_vexil({c.cmf}, folder_.path());
    ASSERT_EQ(finding(r), "");
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_FALSE(contains(r.out, "WARNING")) << r.out;
    const std::vector<fs::path> xml = summaries_in(folder_.path());
    ASSERT_EQ(xml.size(), 1u) << r.out;
    const std::string name = xml[0].filename().string();
    EXPECT_EQ(name.substr(0, c.stem.size()), c.stem);
    EXPECT_TRUE(std::regex_match(name.substr(c.stem.size()), std::regex("_[0-9]{8}_[0-9]{6}\\.xml"))) << name;
    bool well_formed = false;
    const std::vector<std::string> paths = summary_paths(read_file(xml[0]), well_formed);
    EXPECT_TRUE(well_formed);
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()),
              (std::set<std::string>{c.cmf, "vexil.log", "vexil.out"}));
    fs::remove(xml[0]);
    fs::remove(folder_.path() / c.cmf);
  }
}

// A command file name of 239 bytes gives a summary name of a whole folder
// entry (255 bytes). When another file has it (made here for every second the
// run may start in; a regular file or a named pipe) the run takes a numbered
// name cut to fit, and never the other file.
TEST_F(SummaryRun, ATakenNameOfAWholeFolderEntryGivesANumberedNameThatFits) {
  const std::string stem(235, 'a');
  folder_.write(stem + ".cmf", "QUIT\n");
  for (const bool pipes : {false, true}) {
    SCOPED_TRACE(pipes ? "named pipes" : "regular files");
    std::set<fs::path> others;
    for (const std::string& stamp : second_stamps(-5, 600)) {
      const fs::path other = folder_.path() / (stem + "_" + stamp + ".xml");
      ASSERT_EQ(other.filename().string().size(), 255u);
      if (pipes) ASSERT_EQ(::mkfifo(other.c_str(), 0600), 0);
      else folder_.write(other.filename().string(), "another run\n");
      others.insert(other);
    }
    const RunResult r = run_vexil({stem + ".cmf"}, folder_.path(), "", 60);
    ASSERT_EQ(finding(r), "");
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_FALSE(contains(r.out, "WARNING")) << r.out;
    std::vector<fs::path> own;
    for (const fs::path& xml : summaries_in(folder_.path())) {
      if (others.count(xml) != 0) {
        if (!pipes) {
          EXPECT_EQ(read_file(xml), "another run\n") << xml;
        }
        continue;
      }
      own.push_back(xml);
    }
    ASSERT_EQ(own.size(), 1u);
    EXPECT_TRUE(std::regex_match(own[0].filename().string(),
                                 std::regex(std::string(233, 'a') + "_[0-9]{8}_[0-9]{6}_2\\.xml")))
        << own[0];
    bool well_formed = false;
    const std::vector<std::string> paths = summary_paths(read_file(own[0]), well_formed);
    EXPECT_TRUE(well_formed);
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()),
              (std::set<std::string>{stem + ".cmf", "vexil.log", "vexil.out"}));
    for (const fs::path& xml : summaries_in(folder_.path())) fs::remove(xml);
  }
}

}  // namespace
}  // namespace vexil::runtest
