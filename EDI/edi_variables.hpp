// EDI/edi_variables.hpp — flat interface: create, shape, list, rename and
// remove variables, and manage their domain names. Lists over dimensions are
// in caller order (caller dimension k of rank R is library dimension R - k).
// Thread contract: main-thread only.
#pragma once
#include "EDI/Variable.hpp"

namespace EDI {
// The variable of a name in the folder a descriptor names; status -6 or -10.
Variable* name2var(const int* descriptor, const char* name, int name_len, int* status);
}

extern "C" {
int edi_var_put(const int* descriptor, const char* name, const int* rank, const int* sizes, int name_len);
int edi_var_query(const int* descriptor, const char* name, int* rank, int* sizes, int name_len);
int edi_var_put_domains(const int* descriptor, const char* name, const int* rank, const int* sizes,
                        const int* n_domains, const char* domains, const int* domain_lens, int name_len,
                        int domain_width);
int edi_var_query_domains(const int* descriptor, const char* name, int* rank, int* sizes, int* n_domains,
                          char* domains, int* domain_lens, int* longest_cut, int name_len, int domain_width);
int edi_var_list(const int* descriptor, int* count, char* names, int* name_lens, int* longest_cut, int name_width);
int edi_var_remove(const int* descriptor, const int* n, const char* names, const int* name_lens, int name_width);
int edi_var_rename(const int* descriptor, const char* old_name, const char* new_name, int old_len, int new_len);
int edi_var_check_sizes(const int* descriptor, const char* name, int* rank, int* sizes, int* domain_sizes,
                        int name_len);
int edi_var_exist_domain(const int* descriptor, const char* name, const char* domain, int name_len, int domain_len);
int edi_var_add_domain(const int* descriptor, const char* name, const int* position, const char* domain,
                       const int* size, int name_len, int domain_len);
int edi_var_remove_domain(const int* descriptor, const char* name, const char* domain, int name_len,
                          int domain_len);
int edi_var_rename_domain(const int* descriptor, const char* name, const char* old_domain, const char* new_domain,
                          int name_len, int old_len, int new_len);
int edi_var_insert_values(const int* descriptor, const char* name, const int* dimension, const int* position,
                          const int* count, int name_len);
int edi_var_remove_values(const int* descriptor, const char* name, const int* dimension, const int* position,
                          const int* count, int name_len);
}
