// tests/edx/edx_support.hpp — the EDI test helpers (fixed clock, scratch
// working folder, file bytes, expat check, flat-call wrappers) and the
// basic-class test helpers (registry, objects from object-file text), shared
// with the EDX field-exchange tests; plus this folder's golden files.
#pragma once
#include <string>

#include "EDI/edi_support.hpp"
#include "basic/basic_support.hpp"
#include "fieldlib/edi_data.hpp"

namespace edx_test {
// The scratch working folder of the EDI tests as a member of another fixture
// (SetUp and TearDown called by that fixture).
struct ScratchFiles : edi_test::EdiFiles {
  void TestBody() override {}
  using EdiFiles::SetUp;
  using EdiFiles::TearDown;
};

// Fixture of the EDX field tests: the basic classes, a scratch working folder,
// the frequency object "f" (10 and 11 GHz), the class model, an empty error buffer.
class EdxFieldTest : public vexil::basic::test::BasicTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A far field on theta (3 points, -10 to 10) and phi (2, 0 to 90) over f.
  vexil::fieldlib::edi_data far_cut(const std::string& tag) const;
  // A near field on x, y and z (2 points each, 0 to 1) with two beams, E and H.
  vexil::fieldlib::edi_data near_beams(const std::string& tag) const;
  ScratchFiles files_;
};

// tests/edx/data/<name>, with "@USER@" replaced by the login name the kernel finds.
std::string golden(const std::string& name);
// The login name the header carries.
std::string user_name();
}  // namespace edx_test
