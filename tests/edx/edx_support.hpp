// tests/edx/edx_support.hpp — the EDI test helpers (fixed clock, scratch
// working folder, file bytes, expat check, flat-call wrappers) and the
// basic-class test helpers (registry, objects from object-file text), shared
// with the EDX field-exchange tests; plus this folder's golden files.
#pragma once
#include <string>

#include "EDI/edi_support.hpp"
#include "basic/basic_support.hpp"

namespace edx_test {
// The scratch working folder of the EDI tests as a member of another fixture
// (SetUp and TearDown called by that fixture).
struct ScratchFiles : edi_test::EdiFiles {
  void TestBody() override {}
  using EdiFiles::SetUp;
  using EdiFiles::TearDown;
};

// tests/edx/data/<name>, with "@USER@" replaced by the login name the kernel finds.
std::string golden(const std::string& name);
// The login name the header carries.
std::string user_name();
}  // namespace edx_test
