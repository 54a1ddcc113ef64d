// The owner of the convergence's trial currents file: whichever way the run
// leaves the scope that holds it (its end, an early return, an exception),
// the object has its own currents file name back, a set of trial currents
// kept in memory for the trial file is dropped, and the trial file is removed
// with its record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/temp_files.hpp"
#include "po/current.hpp"
#include "po/current_set.hpp"
#include "po/po_convergence.hpp"
#include "po/po_support.hpp"

namespace vexil::po::test {
namespace {

namespace fs = std::filesystem;

class TrialFileOwner : public PoFilesTest {
 protected:
  void SetUp() override {
    PoFilesTest::SetUp();
    home_ = fs::current_path();
    folder_ = fs::temp_directory_path() / ("trial_owner_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(home_);
    fs::remove_all(folder_);
    PoFilesTest::TearDown();
  }
  fs::path home_, folder_;
};

TEST_F(TrialFileOwner, EveryWayOutGivesTheTrialFileBack) {
  ASSERT_EQ(load_plate_po("trial_owner_"), 0) << terminal();
  const std::string own_name = current("p").currents_file;
  ASSERT_FALSE(own_name.empty());
  enum class Way { end, early_return, exception };
  struct Row {
    const char* what;
    Way way;
  } rows[] = {{"the end of the scope", Way::end},
              {"an early return", Way::early_return},
              {"an exception", Way::exception}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string trial;
    // The trials' part of a run: the name lent, trial currents computed and
    // kept in memory for the trial file.
    auto run = [&]() -> int {
      TrialCurrentsFile owner(number_of("p"));
      if (owner.take() != 0) return 2;
      trial = owner.name();
      EXPECT_EQ(current("p").currents_file, trial);
      EXPECT_TRUE(fs::exists(folder_ / trial));
      if (current_get_currents(number_of("p"), 1, {number_of("pw")}, true) != 0) return 3;
      const CurrentSet* kept = current_set_kept(number_of("p"));
      EXPECT_TRUE(kept != nullptr && kept->file == core::temp_file_key(trial));
      if (row.way == Way::early_return) return 1;
      if (row.way == Way::exception) throw std::runtime_error("out of the convergence");
      return 0;
    };
    int status = -1;
    try {
      status = run();
    } catch (const std::runtime_error&) {
      status = 4;
    }
    const int expected[] = {0, 1, 4};
    EXPECT_EQ(status, expected[static_cast<int>(row.way)]) << terminal();
    ASSERT_EQ(trial, "tmp_0000");
    EXPECT_EQ(current("p").currents_file, own_name);
    EXPECT_EQ(current_set_kept(number_of("p")), nullptr);
    EXPECT_FALSE(fs::exists(folder_ / trial));
    EXPECT_FALSE(core::t_file_name_handed_out(trial) && core::is_t_file_name(trial));
  }
}

// A name given back by hand before the end (as the run does once the trials
// are over) is not put back a second time: the object keeps the name it got
// meanwhile.
TEST_F(TrialFileOwner, TheNameReturnedEarlyStaysReturned) {
  ASSERT_EQ(load_plate_po("trial_owner_"), 0) << terminal();
  const std::string own_name = current("p").currents_file;
  {
    TrialCurrentsFile owner(number_of("p"));
    ASSERT_EQ(owner.take(), 0);
    owner.return_name();
    EXPECT_EQ(current("p").currents_file, own_name);
    current("p").currents_file = "renamed.cur";
    EXPECT_TRUE(fs::exists(folder_ / owner.name()));
  }
  EXPECT_EQ(current("p").currents_file, "renamed.cur");
  EXPECT_FALSE(fs::exists(folder_ / "tmp_0000"));
}

}  // namespace
}  // namespace vexil::po::test
