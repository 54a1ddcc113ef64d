// End-to-end: a run never writes over its own files or its model. At the
// start a result or log name that is the other of the two, or that names an
// existing object or command file, is refused before either file is opened;
// during the run "FILES WRITE" and "WRITE_OUTPUT_FILE_SUMMARY" refuse the
// running command file, the live log and result files, the live currents file
// and the object file read; no writer replaces the output-file summary, and
// the summary is written only onto a regular file that may be written.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/lsi_capture.hpp"
#include "run/ordinary_user_support.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

class RunFileRefusals : public RunFolderTest {
 protected:
  RunFileRefusals() : RunFolderTest("run_file_refusals") {}
};

const char* const kModel =
    "// a model\n"
    "/* of one system */\n"
    "cs  coor_sys ()\n"
    "c2  coor_sys (origin: struct(x: 1 m, y: 0 m, z: 0 m), base: ref(cs))\n";

TEST_F(RunFileRefusals, ResultOrLogNameOfARunFileIsRefusedAtStart) {
  const std::string commands = "// reads the model\nfiles read all model.kob\nquit\n";
  struct Case {
    std::vector<std::string> args;
    const char* message;
    std::vector<const char*> not_made;  // files the refused run must not make
    const char* link = nullptr;         // a symbolic link made before the run
    const char* link_to = nullptr;      // and what it leads to (no file)
  };
  const Case cases[] = {
      // A log name that is a link to the result file, which does not exist yet.
      {{"run.cmf", "a.out", "c.log"}, "Log file c.log is the result file a.out", {"a.out"}, "c.log", "a.out"},
      {{"run.cmf", "sub/a.out", "c.log"}, "Log file c.log is the result file sub/a.out", {"sub/a.out"},
       "c.log", "sub/../sub/a.out"},
      {{"run.cmf", "c.log", "sub/x.log"}, "Log file sub/x.log is the result file c.log", {"c.log"},
       "sub/x.log", "../c.log"},
      {{"run.cmf", "model.kob"}, "Result file model.kob is an object file", {"vexil.log"}},
      {{"run.cmf", "r.out", "model.kob"}, "Log file model.kob is an object file", {"r.out"}},
      {{"run.cmf", "same.txt", "same.txt"}, "Log file same.txt is the result file same.txt",
       {"same.txt"}},
      {{"run.cmf", "x.out", "./x.out"}, "Log file ./x.out is the result file x.out", {"x.out"}},
      {{"run.cmf", "other.cmf"}, "Result file other.cmf is a command file", {"vexil.log"}},
      {{"run.cmf", "r.out", "customize.cmf"}, "Log file customize.cmf is a command file",
       {"r.out"}},
  };
  fs::create_directory(folder_.path() / "sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    if (c.link != nullptr) fs::create_symlink(c.link_to, folder_.path() / c.link);
    folder_.write("run.cmf", commands);
    folder_.write("model.kob", kModel);
    folder_.write("other.cmf", "# another analysis\n\n   Files Read All other.kob\nquit\n");
    folder_.write("customize.cmf", "CUSTOMIZE DIRECTORY sub\n");
    const RunResult r = run_vexil(c.args, folder_.path(), "", 30);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, c.message)) << r.out;
    EXPECT_EQ(folder_.read("model.kob"), kModel);
    EXPECT_EQ(folder_.read("run.cmf"), commands);
    EXPECT_EQ(folder_.read("other.cmf"), "# another analysis\n\n   Files Read All other.kob\nquit\n");
    for (const char* name : c.not_made) EXPECT_FALSE(folder_.exists(name)) << name;
    for (const char* name : {"vexil.log", "vexil.out", "r.out", "x.out", "same.txt"})
      fs::remove(folder_.path() / name);
    if (c.link != nullptr) fs::remove(folder_.path() / c.link);
  }
}

// The files of an earlier run, and text that only looks like a model or a
// command, are written over as before.
TEST_F(RunFileRefusals, EarlierOutputsAndOtherTextAreWrittenOver) {
  folder_.write("run.cmf", "files read all model.kob\nquit\n");
  folder_.write("model.kob", kModel);
  ASSERT_EQ(run_vexil({"run.cmf"}, folder_.path()).exit_status, 0);
  const RunResult again = run_vexil({"run.cmf"}, folder_.path());
  EXPECT_EQ(finding(again), "");
  EXPECT_EQ(again.exit_status, 0) << again.out;
  folder_.write("notes.txt", "Some notes (about it): none\n");
  folder_.write("list.txt", "object files ( or command files ) of the project\n");
  const RunResult notes = run_vexil({"run.cmf", "notes.txt", "list.txt"}, folder_.path());
  EXPECT_EQ(finding(notes), "");
  EXPECT_EQ(notes.exit_status, 0) << notes.out;
  EXPECT_TRUE(contains(folder_.read("notes.txt"), "V E X I L 9"));
  // One device for both streams is no file to lose.
  const RunResult discarded = run_vexil({"run.cmf", "/dev/null", "/dev/null"}, folder_.path());
  EXPECT_EQ(finding(discarded), "");
  EXPECT_EQ(discarded.exit_status, 0) << discarded.out;
}

// Each command names one of the run's own files: it is refused with the name
// of that file, the run ends with status 1, and the file is still the run's
// (the log and result files were replaced while the run went on writing
// into the old ones).
TEST_F(RunFileRefusals, WritesOverTheRunsOwnFilesAreRefused) {
  struct Case {
    const char* command;
    const char* message;
  };
  // The same files named from another working folder.
  const char* const kInSub = "customize directory sub\n";
  const Case cases[] = {
      {"files write all run.cmf", "The file run.cmf is the command file run.cmf"},
      {"files write cmf_all ./run.cmf", "The file ./run.cmf is the command file run.cmf"},
      {"files write all vexil.log", "The file vexil.log is the log file vexil.log"},
      {"files write cmf_all vexil.out", "The file vexil.out is the result file vexil.out"},
      {"files write object cs vexil.out", "The file vexil.out is the result file vexil.out"},
      {"files write all model.kob", "The file model.kob is the object file model.kob read in this run"},
      {"files write object c2 model.kob",
       "The file model.kob is the object file model.kob read in this run"},
      {"write_output_file_summary vexil.log", "The file vexil.log is the log file vexil.log"},
      {"write_output_file_summary model.kob",
       "The file model.kob is the object file model.kob read in this run"},
      {"files write all ../vexil.out", "The file ../vexil.out is the result file vexil.out"},
      {"files write cmf_all ../run.cmf", "The file ../run.cmf is the command file run.cmf"},
      {"write_output_file_summary ../vexil.log", "The file ../vexil.log is the log file vexil.log"},
      {"files write object c2 ../model.kob",
       "The file ../model.kob is the object file model.kob read in this run"},
  };
  fs::create_directory(folder_.path() / "sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const bool from_sub = std::string(c.command).find("../") != std::string::npos;
    const std::string commands =
        std::string("files read all model.kob\n") + (from_sub ? kInSub : "") + c.command + "\nquit\n";
    folder_.write("run.cmf", commands);
    folder_.write("model.kob", kModel);
    const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 30);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, c.message)) << r.out;
    EXPECT_EQ(folder_.read("run.cmf"), commands);
    EXPECT_EQ(folder_.read("model.kob"), kModel);
    EXPECT_TRUE(contains(folder_.read("vexil.log"), c.message)) << folder_.read("vexil.log");
    EXPECT_TRUE(contains(folder_.read("vexil.out"), "V E X I L 9"));
    EXPECT_TRUE(contains(folder_.read("vexil.out"), "Total time was"));
  }
}

// The currents file of the run, named in the result file, is refused as an
// output while the run radiates from it.
TEST_F(RunFileRefusals, WriteOverTheLiveCurrentsFileIsRefused) {
  std::string kob = read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "po_convergence.kob");
  folder_.write("po.kob", kob.substr(0, kob.find("pattern spherical_cut")) +
                              "pattern spherical_cut (coor_sys: ref(global), theta_range: "
                              "struct(start: -10, end: 10, np: 5), phi_range: struct(start: 0, "
                              "end: 90, np: 2), polarisation: linear)\n");
  const std::string currents =
      "files read all po.kob\ncommand object po_main get_currents (source: sequence(ref(feed)))\n"
      "command object pattern get_field (source: sequence(ref(po_main)))\n";
  folder_.write("run.cmf", currents + "quit\n");
  const RunResult first = run_vexil({"run.cmf"}, folder_.path(), "", 120);
  ASSERT_EQ(first.exit_status, 0) << first.out;
  std::smatch m;
  const std::string out = folder_.read("vexil.out");
  ASSERT_TRUE(std::regex_search(out, m, std::regex("Name of currents file: (tmp_[0-9]{4})"))) << out;
  const std::string name = m[1];
  for (const std::string& command :
       {"files write all " + name, "files write cmf_all " + name, "write_output_file_summary " + name}) {
    SCOPED_TRACE(command);
    folder_.write("run.cmf", currents + command + "\nquit\n");
    const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 120);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(folder_.read("vexil.out"), "Name of currents file: " + name));
    EXPECT_TRUE(contains(r.out, "The file " + name + " is the temporary file " + name + " of this run"))
        << r.out;
    EXPECT_FALSE(folder_.exists(name));
  }
}

const char* const kFieldModel =
    "freq  frequency (frequency_list: sequence(10 GHz))\n"
    "cs    coor_sys ()\n"
    "feed  simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(cs),\n"
    "      taper_angle: 30, taper: sequence(-12, -12))\n"
    "cut_a  spherical_cut (coor_sys: ref(cs), theta_range: struct(start: -90, end: 90, np: 7),\n"
    "       phi_range: struct(start: 0, end: 90, np: 2), file_name: \"@\")\n"
    "edi_a  spherical_cut (coor_sys: ref(cs), theta_range: struct(start: -90, end: 90, np: 7),\n"
    "       phi_range: struct(start: 0, end: 90, np: 2), file_format: edi, file_name: \"@\")\n"
    "grid_a  spherical_grid (coor_sys: ref(cs), x_range: struct(start: -0.5, end: 0.5, np: 3),\n"
    "        y_range: struct(start: -0.5, end: 0.5, np: 3), file_name: \"@\")\n";

// The model with every file_name given as name.
std::string field_model(const std::string& name) {
  return std::regex_replace(kFieldModel, std::regex("@"), name);
}

// Each writer, given a name of the run's output-file summary (the one the run
// made, one given to "write_output_file_summary", other paths of it, links to
// it), is refused: the run ends with status 1 and the summary is still the
// run's, with its entries.
TEST_F(RunFileRefusals, WritesOverTheSummaryAreRefused) {
  struct Case {
    const char* name;      // the name the writer is given
    const char* commands;  // after the model is read (with "@custom" before it)
    const char* summary;   // the summary's name ("" for the one the run made)
  };
  const char* const kCut = "command object cut_a get_field (source: sequence(ref(feed)))\n";
  const char* const kEdi = "command object edi_a get_field (source: sequence(ref(feed)))\n";
  const char* const kGrid = "command object grid_a get_field (source: sequence(ref(feed)))\n";
  const std::string custom = "write_output_file_summary s.xml\nfiles read all model.kob\n";
  const Case cases[] = {
      {"link.xml", "system ln -s run_*.xml link.xml\n@cut", ""},
      {"hard.xml", "system ln run_*.xml hard.xml\n@edi", ""},
      {"sub/../link.xml", "system ln -s run_*.xml link.xml\n@grid", ""},
      {"s.xml", "@custom@cut", "s.xml"},
      {"./s.xml", "@custom@edi", "s.xml"},
      {"sub/../s.xml", "@custom@grid", "s.xml"},
      {"s.xml", "@customfiles write all s.xml\n", "s.xml"},
      {"sub/../s.xml", "@customfiles write cmf_all sub/../s.xml\n", "s.xml"},
      {"../s.xml", "@customcustomize directory sub\nfiles write object cs ../s.xml\n", "s.xml"},
  };
  fs::create_directory(folder_.path() / "sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    std::string commands = c.commands;
    for (const auto& [mark, text] : {std::pair<std::string, std::string>{"@custom", custom},
                                     {"@cut", kCut}, {"@edi", kEdi}, {"@grid", kGrid}})
      for (std::size_t at; (at = commands.find(mark)) != std::string::npos;)
        commands.replace(at, mark.size(), text);
    folder_.write("model.kob", field_model(c.name));
    const std::string read = *c.summary == '\0' ? "files read all model.kob\n" : "";
    folder_.write("run.cmf", read + commands + "quit\n");
    const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 60);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(vexil::test::joined_words(r.out),
                         std::string("The file ") + c.name + " is the output-file summary "))
        << r.out;
    fs::path summary = folder_.path() / c.summary;
    if (*c.summary == '\0')
      for (const auto& e : fs::directory_iterator(folder_.path()))
        if (std::regex_match(e.path().filename().string(), std::regex("run_[0-9_]+\\.xml"))) summary = e.path();
    const std::string xml = read_file(summary);
    EXPECT_TRUE(contains(xml, "<File Path=\"model.kob\" Type=\"kob\"")) << summary << "\n" << xml;
    EXPECT_TRUE(contains(xml, " </OutputFiles>\n")) << xml;
    fs::remove_all(folder_.path() / "sub");
    for (const auto& e : fs::directory_iterator(folder_.path()))
      if (e.path().filename() != "run.cmf") fs::remove_all(e.path());
    fs::create_directory(folder_.path() / "sub");
  }
}

// The summary the run made is refused by its own name too: the run is given a
// write under every name it may choose (one per second from before it
// starts); the first names are no summary and are written, the one the run
// chose is refused.
TEST_F(RunFileRefusals, WriteOverTheSummaryTheRunNamedIsRefused) {
  folder_.write("model.kob", kModel);
  std::string commands = "files read all model.kob\n";
  for (const std::string& stamp : second_stamps(-1, 600))
    commands += "files write object cs run_" + stamp + ".xml\n";
  folder_.write("run.cmf", commands + "quit\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 120);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  std::smatch m;
  const std::string screen = vexil::test::joined_words(r.out);
  ASSERT_TRUE(std::regex_search(screen, m, std::regex("The file (run_[0-9_]+\\.xml) is the output-file summary (run_[0-9_]+\\.xml) of this run")))
      << r.out;
  EXPECT_EQ(m[1], m[2]);
  const std::string xml = folder_.read(m[1]);
  EXPECT_TRUE(contains(xml, "<File Path=\"model.kob\" Type=\"kob\"")) << xml;
  EXPECT_TRUE(contains(xml, " </OutputFiles>\n")) << xml;
}

// "write_output_file_summary" takes only a regular file that the field
// writers would write: a device (endless or full), a named pipe without a
// reader and a file nobody may write (the tests run as the superuser, who
// could) are refused, touched not at all, and the run ends with status 1.
// The run's present summary may be named again: it starts anew.
TEST_F(RunFileRefusals, TheSummaryIsWrittenOnlyOntoAWritableRegularFile) {
  ASSERT_EQ(::mkfifo(folder_.file("pipe").c_str(), 0600), 0);
  folder_.write("kept.xml", "a file nobody may write\n");
  fs::permissions(folder_.path() / "kept.xml", fs::perms::owner_read | fs::perms::group_read);
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"/dev/zero", "The file /dev/zero is a device, not a regular file"},
      {"/dev/full", "The file /dev/full is a device, not a regular file"},
      {"/dev/urandom", "The file /dev/urandom is a device, not a regular file"},
      {"pipe", "The file pipe is a named pipe, not a regular file"},
      {"kept.xml", "The file cannot be opened for writing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.write("run.cmf", std::string("write_output_file_summary ") + c.name +
                                 "\nfiles read all model.kob\nquit\n");
    folder_.write("model.kob", kModel);
    const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 60);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, c.message)) << r.out;
    EXPECT_EQ(folder_.read("kept.xml"), "a file nobody may write\n");
  }
  folder_.write("second.kob", "c3  coor_sys ()\n");
  folder_.write("run.cmf",
                "write_output_file_summary s.xml\nfiles read all model.kob\n"
                "write_output_file_summary ./s.xml\nfiles read all second.kob\nquit\n");
  const RunResult again = run_vexil({"run.cmf"}, folder_.path(), "", 60);
  EXPECT_EQ(finding(again), "");
  EXPECT_EQ(again.exit_status, 0) << again.out;
  EXPECT_TRUE(contains(folder_.read("s.xml"), "<File Path=\"second.kob\""));
  EXPECT_FALSE(contains(folder_.read("s.xml"), "<File Path=\"model.kob\""));
}

// The child starts a session of its own: it has no controlling terminal, and
// /dev/tty leads nowhere.
void without_terminal() {
  if (::setsid() < 0) ::_exit(95);
}

// A socket file under path (bound, then closed: the file stays); false when
// it cannot be made.
bool make_socket_file(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.string().size() >= sizeof address.sun_path) return false;
  path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

// The object and command-file writers refuse a named pipe nobody reads (its
// open would never return), a folder and a socket as the other writers do,
// with the kind of the file as the reason; a device whose open fails (the
// terminal of a run without one) is refused with the system's reason. The
// run goes on to its end with status 1, and the pipe, the folder and the
// socket stay as they were.
TEST_F(RunFileRefusals, FilesWriteRefusesANamedPipeAFolderASocketAndADeviceItCannotOpen) {
  ASSERT_EQ(::mkfifo(folder_.file("target").c_str(), 0600), 0);
  fs::create_directory(folder_.path() / "folder");
  ASSERT_TRUE(make_socket_file(folder_.path() / "socket"));
  folder_.write("model.kob", kModel);
  const char* const writes[] = {"FILES WRITE ALL", "FILES WRITE CMF_ALL", "FILES WRITE OBJECT cs",
                                "FILES WRITE SUBMIT_ALL"};
  const struct {
    const char* name;
    const char* message;
  } destinations[] = {{"target", "ERROR: The file target is a named pipe, not a regular file"},
                      {"folder", "ERROR: The file folder is a folder, not a regular file"},
                      {"socket", "ERROR: The file socket is a socket, not a regular file"},
                      {"/dev/tty", "Failed to write file /dev/tty: No such device or address"}};
  for (const char* write : writes) {
    for (const auto& d : destinations) {
      SCOPED_TRACE(std::string(write) + " " + d.name);
      folder_.write("run.cmf", "FILES READ ALL model.kob\n" + std::string(write) + " " + d.name + "\nQUIT\n");
      Child child(vexil9_exe(), {"run.cmf", "-nif"}, folder_.path(), "", 1, without_terminal);
      const RunResult r = child.finish(20);
      EXPECT_FALSE(r.timed_out);
      EXPECT_EQ(finding(r), "") << r.out;
      EXPECT_EQ(r.exit_status, 1) << r.out;
      EXPECT_TRUE(contains(vexil::test::joined_words(r.out), d.message)) << r.out;
      EXPECT_TRUE(contains(vexil::test::joined_words(folder_.read("vexil.log")), d.message));
      EXPECT_TRUE(contains(r.out, "Total time was")) << r.out;
      EXPECT_TRUE(fs::is_fifo(folder_.path() / "target"));
      EXPECT_TRUE(fs::is_empty(folder_.path() / "folder"));
      EXPECT_TRUE(fs::is_socket(folder_.path() / "socket"));
      EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
    }
  }
}

// "write_output_file_summary" into a folder that may not be written (an
// ordinary user's run; the superuser may write any folder) is refused as a
// file that may not be written is: a FATAL, status 1, no file made; the
// summary the run made at its start keeps its entries and its end line.
TEST_F(RunFileRefusals, ASummaryThatCannotBeMadeIsRefused) {
  fs::create_directory(folder_.path() / "ro");
  folder_.write("kept.xml", "a file nobody may write\n");
  fs::permissions(folder_.path() / "kept.xml", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  folder_.write("model.kob", kModel);
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"ro/s.xml", "ERROR: The file cannot be opened for writing: Permission denied"},
      {"kept.xml", "ERROR: The file cannot be opened for writing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::permissions(folder_.path() / "ro", fs::perms::all);
    for (const auto& e : fs::directory_iterator(folder_.path()))
      if (e.path().extension() == ".xml" && e.path().filename() != "kept.xml") fs::remove(e.path());
    fs::permissions(folder_.path() / "ro",
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    folder_.write("run.cmf", std::string("write_output_file_summary ") + c.name +
                                 "\nfiles read all model.kob\nquit\n");
    const RunResult r = run_vexil_as_ordinary_user({"run.cmf"}, folder_.path());
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(finding(r), "");
    EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, c.message)) << r.out;
    EXPECT_FALSE(contains(r.out, "WARNING")) << r.out;
    EXPECT_FALSE(fs::exists(folder_.path() / "ro" / "s.xml"));
    EXPECT_EQ(folder_.read("kept.xml"), "a file nobody may write\n");
    std::vector<fs::path> made;
    for (const auto& e : fs::directory_iterator(folder_.path()))
      if (std::regex_match(e.path().filename().string(), std::regex("run_[0-9_]+\\.xml"))) made.push_back(e.path());
    ASSERT_EQ(made.size(), 1u);
    const std::string xml = read_file(made[0]);
    EXPECT_TRUE(contains(xml, "<File Path=\"vexil.out\" Type=\"out\"")) << xml;
    EXPECT_TRUE(contains(xml, " </OutputFiles>\n")) << xml;
  }
  fs::permissions(folder_.path() / "ro", fs::perms::all);
}

}  // namespace
}  // namespace vexil::runtest
