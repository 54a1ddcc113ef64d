// Temporary file names: exclusive creation, recognition and deletion.
#include "core/temp_files.hpp"
#include "core/file_replace.hpp"
#include "core/signal_handling.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_units.hpp"
#include "core/own_files.hpp"

namespace vexil::core {
namespace {

// Runs each test in a fresh working folder, since the names live there.
class TempFiles : public testing::Test {
 protected:
  void SetUp() override {
    char buf[4096];
    old_ = ::getcwd(buf, sizeof buf);
    dir_ = testing::TempDir() + "/temp_files_" + std::to_string(::getpid());
    ::mkdir(dir_.c_str(), 0755);
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    std::string none;
    get_t_file_name(none, true);
    kal_close_all();
    ASSERT_EQ(::chdir(old_.c_str()), 0);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  static bool exists(const std::string& n) {
    struct stat st{};
    return ::lstat(n.c_str(), &st) == 0;
  }
  static std::string slurp(const std::string& n) {
    std::ifstream in(n);
    std::string s;
    std::getline(in, s);
    return s;
  }
  std::string old_, dir_;
};

TEST_F(TempFiles, NamesSkipExistingFilesAndNeverRepeat) {
  std::ofstream("tmp_0000") << "someone else's\n";
  std::ofstream("tmp_0001") << "someone else's\n";
  ASSERT_EQ(::symlink("tmp_0000", "tmp_0003"), 0);  // a link is never written through
  std::string a, b, c;
  EXPECT_EQ(get_t_file_name(a, false), 0);
  EXPECT_EQ(a, "tmp_0002");
  // Asked again before the caller wrote anything: still a different name.
  EXPECT_EQ(get_t_file_name(b, false), 0);
  EXPECT_EQ(b, "tmp_0004");
  EXPECT_EQ(get_t_file_name_external(c, false), 0);
  EXPECT_EQ(c, "tmp_0005");
  EXPECT_TRUE(exists("tmp_0002"));
  EXPECT_EQ(slurp("tmp_0000"), "someone else's");
}

TEST_F(TempFiles, QueryMatchesRecordedNamesOnly) {
  std::string a;
  ASSERT_EQ(get_t_file_name(a, false), 0);
  struct Row { std::string name; bool is_temp; };
  for (const Row& r : {Row{a, true}, Row{a + "   ", true}, Row{"TMP_0000", false},
                       Row{"tmp_0001", false}, Row{"", false}}) {
    bool is_temp = !r.is_temp;
    std::string n = r.name;
    EXPECT_EQ(get_t_file_name(n, true, &is_temp), 0);  // the query wins over delete-all
    EXPECT_EQ(is_temp, r.is_temp) << "'" << r.name << "'";
    EXPECT_EQ(is_t_file_name(r.name), r.is_temp);
  }
  EXPECT_TRUE(exists(a));  // the query deleted nothing
}

TEST_F(TempFiles, DeleteAllRemovesOnlyOwnFiles) {
  std::ofstream("tmp_0000") << "foreign\n";
  std::string a, b;
  get_t_file_name(a, false);
  get_t_file_name(b, false);
  // One file is still open for writing on a unit; the other was replaced by
  // somebody else's file after we handed it out.
  int unit = 0, st = -1;
  kal_open_write(a, "FORMATTED", "UNKNOWN", unit, st, false, false, -100);
  ASSERT_EQ(st, 0);
  kal_write_line(unit, "scratch");
  std::ofstream("other") << "not ours\n";
  ASSERT_EQ(::rename("other", b.c_str()), 0);
  std::string none = " ";
  EXPECT_EQ(get_t_file_name_external(none, true), 0);
  EXPECT_FALSE(exists(a));
  EXPECT_FALSE(kal_unit_is_open(unit));  // closed on its owner's unit
  EXPECT_TRUE(exists(b));
  EXPECT_TRUE(exists("tmp_0000"));
  EXPECT_FALSE(is_t_file_name(a));
  // Names start again from the lowest free one.
  std::string c;
  get_t_file_name(c, false);
  EXPECT_EQ(c, a);
}

TEST_F(TempFiles, AMovedFileGoesBackWhenItsNameIsFree) {
  // Rows: whether a new file takes the name before the end of the run.
  for (bool new_file : {false, true}) {
    { std::ofstream("stored.dat") << "the stored field"; }
    std::string name;
    ASSERT_EQ(get_t_file_name(name, false), 0);
    ASSERT_EQ(temp_file_move_in("stored.dat", name), 0);
    if (new_file) std::ofstream("stored.dat") << "a newer field";
    std::string none;
    get_t_file_name(none, true);
    EXPECT_FALSE(exists(name)) << new_file;
    EXPECT_EQ(slurp("stored.dat"), new_file ? "a newer field" : "the stored field");
    ::unlink("stored.dat");
  }
  // Only a recorded temporary file can be moved back.
  { std::ofstream("tmp_9999") << "not ours"; }
  EXPECT_NE(temp_file_move_in("x.dat", "tmp_9999"), 0);
  std::string none;
  get_t_file_name(none, true);
  EXPECT_TRUE(exists("tmp_9999"));
  EXPECT_FALSE(exists("x.dat"));
}

// A file moved onto a temporary name together with its record goes back
// under its own name at the end, a link as a link. Only a recorded temporary
// file that holds no moved file takes one; a failed move leaves the original
// and the temporary file as they were (the latter deleted at the end).
TEST_F(TempFiles, AFileMovedInWithItsRecordGoesBack) {
  { std::ofstream("stored.dat") << "the stored field"; }
  { std::ofstream("second.dat") << "a second field"; }
  ASSERT_EQ(::symlink("stored.dat", "link.dat"), 0);
  { std::ofstream("tmp_9999") << "not ours"; }
  EXPECT_EQ(temp_file_move_in("second.dat", "tmp_9999"), EEXIST);
  std::string a, b, c;
  ASSERT_EQ(get_t_file_name(a, false), 0);
  ASSERT_EQ(get_t_file_name(b, false), 0);
  ASSERT_EQ(get_t_file_name(c, false), 0);
  EXPECT_EQ(temp_file_move_in("missing.dat", a), ENOENT);
  ASSERT_EQ(temp_file_move_in("stored.dat", b), 0);
  EXPECT_FALSE(exists("stored.dat"));
  EXPECT_EQ(slurp(b), "the stored field");
  EXPECT_TRUE(is_t_file_name(b));
  EXPECT_EQ(temp_file_move_in("second.dat", b), EEXIST);  // it holds a moved file already
  ASSERT_EQ(temp_file_move_in("link.dat", c), 0);
  std::string none;
  get_t_file_name(none, true);
  EXPECT_FALSE(exists(a));
  EXPECT_FALSE(exists(b));
  EXPECT_FALSE(exists(c));
  EXPECT_EQ(slurp("stored.dat"), "the stored field");
  EXPECT_EQ(slurp("second.dat"), "a second field");
  EXPECT_EQ(slurp("tmp_9999"), "not ours");
  std::error_code ec;
  EXPECT_EQ(std::filesystem::read_symlink("link.dat", ec), "stored.dat");
  // The names stay known as handed out after their files went.
  EXPECT_TRUE(t_file_name_handed_out(b + "  "));
  EXPECT_FALSE(t_file_name_handed_out("stored.dat"));
}

// The working folder renamed under the run (the process stays in it): the
// run's file is found by its bare name and through its folder once the
// working folder changed again, a new folder of the old name and its file of
// the same bare name are not the run's, and the end of the run deletes the
// run's file in the renamed folder and nothing else.
TEST_F(TempFiles, ARenamedFolderKeepsItsFiles) {
  std::string a;
  ASSERT_EQ(get_t_file_name(a, false), 0);
  { std::ofstream(a) << "the run's\n"; }
  const std::string moved = dir_ + "_moved";
  ASSERT_EQ(::rename(dir_.c_str(), moved.c_str()), 0);
  EXPECT_TRUE(is_t_file_name(a));
  EXPECT_EQ(temp_file_path(a), a);
  EXPECT_EQ(temp_file_key(a), own_file_path(dir_ + "/" + a));  // the name it was made under
  ASSERT_EQ(::mkdir(dir_.c_str(), 0755), 0);
  { std::ofstream(dir_ + "/" + a) << "the user's\n"; }
  EXPECT_FALSE(is_t_file_name(dir_ + "/" + a));
  ASSERT_EQ(::chdir(dir_.c_str()), 0);  // the new folder of the old name
  EXPECT_FALSE(is_t_file_name(a));
  EXPECT_TRUE(is_t_file_name(moved + "/" + a));
  // Neither the old name nor the bare one leads there: the name given leads
  // through the folder the run holds.
  EXPECT_EQ(slurp(temp_file_path(a)), "the run's");
  EXPECT_EQ(slurp(recorded_t_file_names().at(0)), "the run's");
  std::string none;
  get_t_file_name(none, true);
  EXPECT_FALSE(exists(moved + "/" + a));
  EXPECT_EQ(slurp(a), "the user's");
  std::system(("rm -rf '" + moved + "'").c_str());
}

// After a change of the working folder each file is found where it was made,
// a bare name stands for one file only, a file of the same bare name in the
// new folder is not the run's, and the end of the run deletes the run's files
// in both folders and nothing else.
TEST_F(TempFiles, AFolderChangeKeepsEachFileWhereItWasMade) {
  const std::string first = std::filesystem::current_path().string();
  std::string a, b;
  ASSERT_EQ(get_t_file_name(a, false), 0);
  ASSERT_EQ(::mkdir("sub", 0755), 0);
  ASSERT_EQ(::chdir("sub"), 0);
  ASSERT_EQ(get_t_file_name(b, false), 0);
  EXPECT_EQ(a, "tmp_0000");
  EXPECT_EQ(b, "tmp_0001");  // tmp_0000 is free here, but the run's name already
  std::ofstream("tmp_0000") << "the user's\n";
  struct Row {
    std::string name;
    bool is_temp;
  };
  for (const Row& r : {Row{"tmp_0000", false}, Row{"../tmp_0000", true}, Row{first + "/tmp_0000", true},
                       Row{b, true}, Row{"../tmp_0001", false}})
    EXPECT_EQ(is_t_file_name(r.name), r.is_temp) << r.name;
  // A file of the working folder by its bare name, one of another folder by its full path.
  EXPECT_EQ(temp_file_path(a), first + "/tmp_0000");
  EXPECT_EQ(temp_file_path(b), "tmp_0001");
  EXPECT_EQ(temp_file_path("other.cut "), "other.cut");
  EXPECT_EQ(recorded_t_file_names(), (std::vector<std::string>{first + "/tmp_0000", "tmp_0001"}));
  EXPECT_EQ(temp_file_key(b), first + "/sub/tmp_0001");
  std::string none;
  get_t_file_name(none, true);
  EXPECT_FALSE(exists("../tmp_0000"));
  EXPECT_FALSE(exists(b));
  EXPECT_EQ(slurp("tmp_0000"), "the user's");
  ASSERT_EQ(::chdir(".."), 0);
}

// In one folder a name whose file was renamed to its output is free again and
// handed out anew, so the numbering (and the currents file's name the result
// file prints) is the same as a run that never changed folder; a name still
// live in another folder is not.
// The run renames its files with their records; a file renamed by others is
// found gone when the records are next brought up to date (after every
// command).
TEST_F(TempFiles, ANameRenamedAwayIsTakenAgainInItsOwnFolder) {
  std::string a, b, c;
  ASSERT_EQ(get_t_file_name(a, false), 0);
  ASSERT_EQ(own_file_rename(a, "out.cut"), 0);
  ASSERT_EQ(get_t_file_name(b, false), 0);
  EXPECT_EQ(b, a);
  ASSERT_EQ(::rename(b.c_str(), "other.cut"), 0);
  signal_sync_temp_files();
  ASSERT_EQ(get_t_file_name(b, false), 0);
  EXPECT_EQ(b, a);
  ASSERT_EQ(::mkdir("sub", 0755), 0);
  ASSERT_EQ(::chdir("sub"), 0);
  ASSERT_EQ(get_t_file_name(c, false), 0);
  EXPECT_EQ(c, "tmp_0001");
  std::string none;
  get_t_file_name(none, true);
  ASSERT_EQ(::chdir(".."), 0);
  EXPECT_FALSE(exists(b));
}

TEST_F(TempFiles, NoFreeNameIsAFailure) {
  for (int i = 0; i <= 9999; ++i) {
    char n[16];
    std::snprintf(n, sizeof n, "tmp_%04d", i);
    std::ofstream(n).put('x');
  }
  std::string a = "x";
  EXPECT_EQ(get_t_file_name(a, false), 1);
  EXPECT_EQ(a, "");
  EXPECT_EQ(slurp("tmp_9999"), "x");
}

// Every name tmp_0000 to tmp_9999 taken, in the working folder (a recorded
// temporary name) and in the folder of a target elsewhere (a temporary file
// beside it): the failure says that no name is free, and the user's files
// stay as they were.
TEST_F(TempFiles, NoFreeNameIsSaidAsSuch) {
  const std::string none_free = "No temporary file name is free in this folder (tmp_0000 to tmp_9999 are taken)";
  ASSERT_EQ(::mkdir("sub", 0755), 0);
  for (const std::string folder : {"", "sub/"}) {
    SCOPED_TRACE("folder '" + folder + "'");
    for (int i = 0; i <= 9999; ++i) {
      char n[16];
      std::snprintf(n, sizeof n, "tmp_%04d", i);
      std::ofstream(folder + n) << "the user's " << i << "\n";
    }
    int error = 0;
    if (folder.empty()) {
      std::string name;
      errno = 0;
      EXPECT_EQ(get_t_file_name(name, false), 1);
      error = errno;
    } else {
      EXPECT_EQ(make_temp_beside(folder + "out.cut", error), "");
    }
    EXPECT_EQ(error, EEXIST);
    EXPECT_TRUE(t_file_name_none_free(error));
    EXPECT_EQ(t_file_name_error_text(error), none_free);
    EXPECT_EQ(slurp(folder + "tmp_0000"), "the user's 0");
    EXPECT_EQ(slurp(folder + "tmp_9999"), "the user's 9999");
    EXPECT_EQ(signal_temp_file_count(), 0);
  }
  // Reasons that are the folder's own are said as the system says them.
  EXPECT_FALSE(t_file_name_none_free(EACCES));
  EXPECT_EQ(t_file_name_error_text(EACCES), std::strerror(EACCES));
}

// The table of the run's files full: the writers' failures (a recorded
// temporary name, a temporary file beside a target, a partial file) say that
// table is full, not "Too many open files"; once places are free again a real
// lack of descriptors is said as the system says it.
TEST_F(TempFiles, AFullTableOfTheRunsFilesIsSaidAsSuch) {
  ASSERT_EQ(::mkdir("full", 0755), 0);
  std::vector<std::string> made;
  for (int i = 0; i < 5000; ++i) {
    const std::string name = "full/f_" + std::to_string(i);
    const int fd = own_file_create(name, false);
    if (fd < 0) {
      ASSERT_TRUE(own_file_table_was_full(errno)) << std::strerror(errno) << " after " << made.size();
      break;
    }
    ::close(fd);
    made.push_back(name);
  }
  ASSERT_LT(made.size(), 5000u);
  struct Row {
    const char* writer;
    int (*attempt)();  // the errno of the failed attempt
  } rows[] = {
      {"temporary name", [] {
         std::string name;
         return get_t_file_name(name, false) == 0 ? 0 : errno;
       }},
      {"beside a target", [] {
         int error = 0;
         return make_temp_beside("full/out.cut", error).empty() ? error : 0;
       }},
      {"partial file", [] {
         const int fd = own_file_create("out.cut.partial", false);
         if (fd >= 0) ::close(fd);
         return fd >= 0 ? 0 : errno;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.writer);
    const int error = row.attempt();
    EXPECT_EQ(error, EMFILE);
    EXPECT_TRUE(t_file_name_none_free(error));
    const std::string text = t_file_name_error_text(error);
    EXPECT_EQ(text, own_file_error_text(error));
    EXPECT_NE(text.find("table of the run's own files is full"), std::string::npos) << text;
    EXPECT_EQ(text.find(std::strerror(EMFILE)), std::string::npos) << text;
  }
  for (const std::string& name : made) EXPECT_EQ(own_file_remove(name), 0);
  EXPECT_FALSE(exists("full/f_0"));
  // Now no descriptor is left: the same failure is the system's.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> taken;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  std::string name;
  const int rc = get_t_file_name(name, false);
  const int error = errno;
  for (int fd : taken) ::close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(error, EMFILE);
  EXPECT_FALSE(t_file_name_none_free(error));
  EXPECT_EQ(t_file_name_error_text(error), std::strerror(EMFILE));
}

// A name given back before the end of the run: its file goes (closed on a
// unit still open on it, or moved back when a file was moved in) and its
// record ends, so the name is handed out again; a file someone else put under
// the name, or a name the run never handed out, is left alone.
TEST_F(TempFiles, AGivenBackNameIsGoneAndFreeAgain) {
  struct Row {
    const char* what;
    bool open_on_unit, replaced, moved_in;
  } rows[] = {{"plain", false, false, false},
              {"open on a unit", true, false, false},
              {"replaced by another program's file", false, true, false},
              {"a file moved in", false, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string a;
    ASSERT_EQ(get_t_file_name(a, false), 0);
    int unit = 0;
    if (row.open_on_unit) {
      int st = -1;
      kal_open_write(a, "FORMATTED", "UNKNOWN", unit, st, false, false, -100);
      ASSERT_EQ(st, 0);
      kal_write_line(unit, "trial currents");
    }
    if (row.replaced) {
      std::ofstream("other") << "not ours\n";
      ASSERT_EQ(::rename("other", a.c_str()), 0);
    }
    if (row.moved_in) {
      std::ofstream("field.cut") << "the stored field\n";
      ASSERT_EQ(temp_file_move_in("field.cut", a), 0);
    }
    EXPECT_EQ(t_file_name_give_back(a), 0);
    EXPECT_EQ(recorded_t_file_names(), std::vector<std::string>{});
    EXPECT_EQ(signal_temp_file_count(), 0);
    EXPECT_FALSE(is_t_file_name(a));
    if (row.open_on_unit) {
      EXPECT_FALSE(kal_unit_is_open(unit));
    }
    if (row.moved_in) {
      EXPECT_EQ(slurp("field.cut"), "the stored field");
    }
    if (row.replaced) {
      EXPECT_EQ(slurp(a), "not ours");
      ::unlink(a.c_str());
    } else {
      EXPECT_FALSE(exists(a));
    }
    std::string again;
    ASSERT_EQ(get_t_file_name(again, false), 0);
    EXPECT_EQ(again, a);
    EXPECT_EQ(t_file_name_give_back(again), 0);
    ::unlink("field.cut");
  }
  // A name the run did not hand out.
  std::ofstream("tmp_0007") << "the user's\n";
  EXPECT_EQ(t_file_name_give_back("tmp_0007"), 1);
  EXPECT_EQ(slurp("tmp_0007"), "the user's");
}

// A temporary file renamed over its target, or removed, is no file of the run
// any more: its record ends in the one table the end of the run and the signal
// handler read. When the target is then replaced, its freed inode number may
// go to the next new file (ext4 gives it at once): a file of the same name
// made then must stay at the end of the run.
TEST_F(TempFiles, ARecordEndsWhenItsFileLeavesTheName) {
  struct Row {
    const char* what;
    bool beside;  // a temporary file beside a target in another folder
    bool renamed;  // renamed over its target, else removed
  } rows[] = {{"renamed here", false, true}, {"removed here", false, false},
              {"renamed in another folder", true, true}, {"removed in another folder", true, false}};
  ::mkdir("sub", 0755);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string target = row.beside ? "sub/out.cut" : "out.cut";
    int error = 0;
    std::string temp;
    if (row.beside) {
      temp = make_temp_beside(target, error);
    } else {
      ASSERT_EQ(get_t_file_name(temp, false), 0);
    }
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(signal_temp_file_count(), row.beside ? 0 : 1);
    if (row.renamed) EXPECT_EQ(own_file_rename(temp, target), 0);
    else EXPECT_EQ(own_file_remove(temp), 0);
    EXPECT_FALSE(is_t_file_name(temp));
    EXPECT_EQ(recorded_t_file_names(), std::vector<std::string>{});
    EXPECT_EQ(signal_temp_file_count(), 0);
    // The target replaced (its inode freed), then a new file under the temporary name.
    ::unlink(target.c_str());
    { std::ofstream(temp) << "another program's"; }
    std::string none;
    get_t_file_name(none, true);
    EXPECT_EQ(slurp(temp), "another program's");
    EXPECT_EQ(own_file_remove(temp), 1);  // not the run's: left alone
    EXPECT_TRUE(exists(temp));
    ::unlink(temp.c_str());
  }
}

// What a new name costs, counted in the questions put to the folder (an
// exclusive create, a look for its partial file): past the user's files
// found taken once, each name kept, each trial name given back and taken
// again, and each name after one given back costs the same as the first
// in an empty folder, however many names the run holds. A user's file
// removed meanwhile is found by the look from tmp_0000 that comes before
// the run says that no name is free.
TEST_F(TempFiles, ANewNameCostsTheSameHoweverManyNamesAreTaken) {
  auto name_of = [](int i) {
    char n[16];
    std::snprintf(n, sizeof n, "tmp_%04d", i);
    return std::string(n);
  };
  for (int i = 0; i < 300; ++i) std::ofstream(name_of(i)) << "the user's\n";
  long long before = t_file_name_questions();
  std::string name;
  ASSERT_EQ(get_t_file_name(name, false), 0);
  EXPECT_EQ(name, "tmp_0300");
  EXPECT_LE(t_file_name_questions() - before, 2 * 301);
  // Each question costs the same however many names are taken.
  struct Step {
    const char* what;
    int times;
    bool give_back;
  } steps[] = {{"names kept", 700, false}, {"trial names given back", 50, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    long long most = 0;
    std::string first;
    for (int k = 0; k < step.times; ++k) {
      before = t_file_name_questions();
      ASSERT_EQ(get_t_file_name(name, false), 0) << k;
      most = std::max(most, t_file_name_questions() - before);
      if (step.give_back) {
        if (k == 0) first = name;
        EXPECT_EQ(name, first);  // a name given back is the next name again
        ASSERT_EQ(t_file_name_give_back(name), 0);
      }
    }
    EXPECT_LE(most, 2);
  }
  // A name given back low down is taken again; the one after it comes from
  // above the names held, without asking about them.
  ASSERT_EQ(t_file_name_give_back("tmp_0310"), 0);
  for (const char* expected : {"tmp_0310", "tmp_1001"}) {
    before = t_file_name_questions();
    ASSERT_EQ(get_t_file_name(name, false), 0);
    EXPECT_EQ(name, expected);
    EXPECT_LE(t_file_name_questions() - before, 2) << expected;
  }
  // Every name above taken: a user's file removed meanwhile is found.
  ASSERT_EQ(::unlink("tmp_0005"), 0);
  for (int i = 1002; i <= 9999; ++i) std::ofstream(name_of(i)) << "the user's\n";
  ASSERT_EQ(get_t_file_name(name, false), 0);
  EXPECT_EQ(name, "tmp_0005");
  EXPECT_EQ(slurp("tmp_0004"), "the user's");
  EXPECT_EQ(slurp("tmp_9999"), "the user's");
  // Now every name is taken: said as before, and the user's files stand.
  EXPECT_EQ(get_t_file_name(name, false), 1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(slurp("tmp_0000"), "the user's");
}

// A file rewritten beside its target takes a name of the same search: in a
// folder holding the user's tmp_0000 to tmp_0299, every rewrite after the
// first asks one name only, and the user's files stand.
TEST_F(TempFiles, AFileBesideItsTargetCostsOneQuestionPastTheUsersNames) {
  ASSERT_EQ(::mkdir("sub", 0755), 0);
  for (int i = 0; i < 300; ++i) {
    char n[32];
    std::snprintf(n, sizeof n, "sub/tmp_%04d", i);
    std::ofstream(n) << "the user's\n";
  }
  for (int k = 0; k < 20; ++k) {
    const long long before = t_file_name_questions();
    FileReplace replace;
    int unit = 0;
    ASSERT_EQ(replace.open("sub/out.txt", false, unit), 0) << replace.error_text();
    kal_write_line(unit, "round " + std::to_string(k));
    ASSERT_EQ(replace.commit(), 0) << replace.error_text();
    if (k > 0) {
      EXPECT_EQ(t_file_name_questions() - before, 1) << k;
    }
  }
  EXPECT_EQ(slurp("sub/out.txt"), "round 19");
  EXPECT_EQ(slurp("sub/tmp_0299"), "the user's");
  EXPECT_FALSE(exists("sub/tmp_0300"));
}

// Each temporary file may hold a file moved in: 100 of them (more than the
// 64 names to go back to the table had) all move in, and all go back under
// their own names at the end of the run.
TEST_F(TempFiles, EveryFileMovedInGoesBack) {
  constexpr int kFiles = 100;
  for (int i = 0; i < kFiles; ++i) {
    const std::string field = "field_" + std::to_string(i) + ".cut";
    std::ofstream(field) << "stored field " << i << "\n";
    std::string name;
    ASSERT_EQ(get_t_file_name(name, false), 0);
    ASSERT_EQ(temp_file_move_in(field, name), 0) << i;
    ASSERT_FALSE(exists(field));
  }
  std::string none;
  get_t_file_name(none, true);
  for (int i = 0; i < kFiles; ++i)
    EXPECT_EQ(slurp("field_" + std::to_string(i) + ".cut"), "stored field " + std::to_string(i));
  EXPECT_EQ(signal_temp_file_count(), 0);
}

}  // namespace
}  // namespace vexil::core
