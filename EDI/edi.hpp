// EDI/edi.hpp — the whole flat interface of the EDI library.
// Thread contract: main-thread only, as every EDI routine.
#pragma once
#include "EDI/edi_describe.hpp"
#include "EDI/edi_files.hpp"
#include "EDI/edi_values.hpp"
#include "EDI/edi_variables.hpp"
