// EDI/edi.hpp — the whole flat interface of the EDI library.
#pragma once
#include "EDI/edi_describe.hpp"
#include "EDI/edi_files.hpp"
#include "EDI/edi_values.hpp"
#include "EDI/edi_variables.hpp"
