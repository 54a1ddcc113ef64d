// tests/edx/edx_support.hpp — the EDI test helpers (fixed clock, scratch
// working folder, file bytes, expat check, flat-call wrappers) and the
// basic-class test helpers (registry, objects from object-file text), shared
// with the EDX field-exchange tests; plus this folder's golden files.
#pragma once
#include <string>

#include "EDI/edi_support.hpp"
#include "basic/basic_support.hpp"

namespace edx_test {
// tests/edx/data/<name>, with "@USER@" replaced by the login name the kernel finds.
std::string golden(const std::string& name);
// The login name the header carries.
std::string user_name();
}  // namespace edx_test
