// End-to-end runs of vexil9 with rectangular plates: the golden echo lines of
// an object file with plates; the zero-area and blank coordinate-system
// refusals with exit status 1; plates and reflectors that lack a reference are
// listed as incomplete, and a coordinate system read later as a ghost until it
// comes; currents and a cut of a plate under a plane wave give the same cut
// file on one thread and on all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// Runs the program on object files given as text and checks its messages, tables and result files.
// A test hands its objects, and any commands beyond reading them, to the fixture's run, which
// writes both files into the test's folder and starts the program there. The checks then use the
// returned output and exit status, or files read back from that folder. The thread comparison
// starts its first run directly, because it needs another executable, and leaves the second to the
// fixture.
class PlateRun : public RunFolderTest {
 protected:
  PlateRun() : RunFolderTest("plate_run") {}
  // The text in more goes straight before "quit", so its last command must end with a newline. A
  // later call in the same test overwrites both files, while other files written to the folder
  // beforehand can be read by the commands.
  RunResult run(const std::string& kob, const std::string& more = "") {
    folder_.write("plates.kob", kob);
    folder_.write("run.cmf", "files read all plates.kob\n" + more + "quit\n");
    return run_vexil({"run.cmf"}, folder_.path());
  }
  const fs::path data_ = fs::path(VEXIL_TEST_DATA) / "run" / "data";
};

// Points are given as "x,y,z" in metres, without units or spaces. The result is one whole line, so
// calls can be joined with other object text.
std::string plate(const std::string& name, const std::string& cs, const std::string& c1, const std::string& c2,
                  const std::string& opp) {
  auto point = [](const std::string& xyz) {
    // The first and last commas split the text, so there must be exactly two. For "-5,5,0" a is 2
    // and b is 4: x is "-5", y is the one character from index 3, "5", and z is "0".
    const auto a = xyz.find(','), b = xyz.rfind(',');
    return "struct(x: " + xyz.substr(0, a) + " m, y: " + xyz.substr(a + 1, b - a - 1) + " m, z: " +
           xyz.substr(b + 1) + " m)";
  };
  return name + " rectangular_plate(coor_sys: ref(" + cs + "), corner_1: " + point(c1) +
         ", corner_2: " + point(c2) + ", opp_point: " + point(opp) + ")\n";
}

TEST_F(PlateRun, PlatesGiveTheGoldenEchoLines) {
  const RunResult r = run(read_file(data_ / "plate_objects.kob"));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  EXPECT_FALSE(contains(r.out, "Foreign object")) << r.out;
  const std::string out = folder_.read("vexil.out");
  // Only the part from the reading of the object file up to the total time is compared, since a
  // time taken differs from run to run.
  const auto from = out.find("  Reading kob-file: plates.kob");
  const auto to = out.find(" Total time was ");
  ASSERT_NE(from, std::string::npos) << out;
  ASSERT_NE(to, std::string::npos) << out;
  std::string golden = read_file(data_ / "plate_echo.golden");
  // The golden text names the data file, but the run reads its copy as plates.kob. The 17 is the
  // length of "plate_objects.kob", and only the first occurrence is replaced.
  golden.replace(golden.find("plate_objects.kob"), 17, "plates.kob");
  EXPECT_EQ(out.substr(from, to - from), golden);
}

TEST_F(PlateRun, RefusedPlatesEndTheRunWithStatusOne) {
  // The area vanishes in two ways: "same" has equal corners, hence an edge of length zero, while
  // "line" has three different points whose edges (1,1,1) and (-2,-2,-2) are parallel. The blank
  // reference is refused, unlike an attribute left out, which only makes an object incomplete.
  struct Case { std::string object, message; } cases[] = {
      {plate("same", "global", "1,1,0", "1,1,0", "0,2,0"), "Area of rectangular_plate is zero"},
      {plate("line", "global", "0,0,0", "1,1,1", "-2,-2,-2"), "Area of rectangular_plate is zero"},
      {"blank rectangular_plate(coor_sys: ref( ), corner_1: struct(x: 0 m, y: 0 m, z: 0 m))\n",
       "Missing value in attribute \"coor_sys\"."},
  };
  for (const Case& c : cases) {
    // One run for each case, as the first refusal ends the run.
    const RunResult r = run("global coor_sys()\n" + c.object);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, " ERROR: Message from object ")) << r.out;
    EXPECT_TRUE(contains(r.out, "\n " + c.message + "\n")) << r.out;
  }
}

TEST_F(PlateRun, IncompleteObjectsAndGhostsAreListed) {
  folder_.write("late.kob", "late coor_sys(origin: struct(x: 0 m, y: 0 m, z: 5 m))\n");
  // The expected numbers follow the order of the objects here: global is 1, noframe 4, main 8, and
  // the ghost late comes after them as 9. An object added or moved changes the tables below.
  const RunResult r = run("global coor_sys()\n"
                          "dish paraboloid(focal_length: 1 m)\n"
                          "ring elliptical_rim(half_axis: struct(x: 0.5 m, y: 0.5 m))\n"
                          "noframe rectangular_plate(corner_1: struct(x: 0 m, y: 0 m, z: 0 m), "
                          "corner_2: struct(x: 1 m, y: 0 m, z: 0 m), opp_point: struct(x: 0 m, y: 1 m, z: 0 m))\n"
                          "nopoint rectangular_plate(coor_sys: ref(global), corner_1: struct(x: 0 m, y: 0 m, "
                          "z: 0 m), corner_2: struct(x: 1 m, y: 0 m, z: 0 m))\n"
                          "norim reflector(coor_sys: ref(global), surface: ref(dish))\n" +
                              plate("early", "late", "0,0,0", "1,0,0", "0,1,0") +
                              "main reflector(coor_sys: ref(late), surface: ref(dish), rim: ref(ring))\n",
                          "browse incomplete\nbrowse ghosts\nfiles read all late.kob\nbrowse ghosts\n"
                          "browse incomplete\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  // Heading, rows and end line are matched as one text, so an unexpected row in a table fails the
  // test.
  const std::string rule =
      " No.  Name                       Class                    Status\n"
      " ------------------------------------------------------------------------------\n";
  const std::string incomplete = " 4    noframe                    rectangular_plate        incomplete  (saved)\n"
                                 " 5    nopoint                    rectangular_plate        incomplete  (saved)\n"
                                 " 6    norim                      reflector                incomplete  (saved)\n";
  EXPECT_TRUE(contains(r.out, rule + incomplete +
                                  " 9    late(*)                    coor_sys                 not existing\n"
                                  " End of list.\n"))
      << r.out;
  EXPECT_TRUE(contains(r.out, rule + " 9    late                       coor_sys                 not existing\n"
                                     " End of list.\n"))
      << r.out;
  // Once read, the coordinate system is no ghost; the plates and the reflector
  // referring to it were complete all along.
  EXPECT_TRUE(contains(r.out, " INFO: No ghost objects found.\n")) << r.out;
  // This cannot match the first listing, where the row of late stands before the end line.
  EXPECT_TRUE(contains(r.out, rule + incomplete + " End of list.\n")) << r.out;
}

TEST_F(PlateRun, CutOfAPlateIsTheSameOnOneThreadAndOnAll) {
  // The frequency gives a wavelength of 1 m, so the plate measures 10 by 10 wavelengths. The axes
  // x and -y of down make its z axis point along -z, towards the plate's upper face.
  const std::string kob =
      "lam1 frequency(frequency_list: sequence(0.299792458 GHz))\n"
      "global coor_sys()\n"
      "down coor_sys(x_axis: struct(x: 1, y: 0, z: 0), y_axis: struct(x: 0, y: -1, z: 0))\n" +
      plate("square", "global", "-5,-5,0", "5,-5,0", "-5,5,0") +
      "pw plane_wave(frequency: ref(lam1), coor_sys: ref(down), aperture_radius: 1 m)\n"
      "po po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(square), method: po_plus_ptd)\n"
      "pattern spherical_cut(coor_sys: ref(global), theta_range: struct(start: -90, end: 90, np: 181), "
      "phi_range: struct(start: 0, end: 90, np: 2), polarisation: linear)\n";
  const std::string commands = "command object po get_currents (source: sequence(ref(pw)))\n"
                               "command object pattern get_field (source: sequence(ref(po)))\n";
  // The runner clears OMP_NUM_THREADS for its child: a wrapper sets it to 1.
  folder_.write("one_thread.sh", "#!/bin/sh\nOMP_NUM_THREADS=1 exec \"" + vexil9_exe() + "\" \"$@\"\n");
  // Without the execute permission the script could not be started in place of the program.
  fs::permissions(folder_.path() / "one_thread.sh", fs::perms::owner_all);
  folder_.write("plates.kob", kob);
  folder_.write("run.cmf", "files read all plates.kob\n" + commands + "quit\n");
  const RunResult one = run_vexil({"run.cmf"}, folder_.path(), "", 60, folder_.file("one_thread.sh"));
  const std::string one_cut = folder_.read("pattern.cut");
  ASSERT_FALSE(one.timed_out);
  EXPECT_EQ(one.exit_status, 0) << one.out;
  // Shows that the wrapper took effect; otherwise two runs with the same threads might be
  // compared.
  EXPECT_TRUE(contains(one.out, " found 1 CPU core")) << one.out;
  // The old cut must go, or a second run that wrote none would be compared with the first run's
  // file and pass.
  fs::remove(folder_.path() / "pattern.cut");
  const RunResult all = run(kob, commands);
  ASSERT_FALSE(all.timed_out);
  EXPECT_EQ(all.exit_status, 0) << all.out;
  EXPECT_FALSE(contains(all.out, "ERROR")) << all.out;
  // Two equal but empty or invalid cuts would satisfy the comparison below, so the content is
  // checked as well.
  EXPECT_TRUE(contains(one_cut, "Field data in cuts")) << one_cut;
  EXPECT_FALSE(contains(one_cut, "NaN")) << one_cut;
  EXPECT_EQ(folder_.read("pattern.cut"), one_cut);
}

}  // namespace
}  // namespace vexil::runtest
